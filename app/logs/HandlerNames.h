#pragma once

#include "LogItems.h"
#include "NameCache.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <vector>

namespace db {
class OutboundRepository;
}

namespace logs {

// The display names of outbound tags, as the log shows them. A node's name is read from the
// database once per tag and then served from a cache of the most recently used names, so a
// node renamed later keeps its old name in the log until the cache lets it go. UI thread only.
class HandlerNames {
public:
    static constexpr int kCacheSize = 500;

    explicit HandlerNames(db::OutboundRepository& nodes) : m_nodes(nodes) {}
    HandlerNames(const HandlerNames&) = delete;
    HandlerNames& operator=(const HandlerNames&) = delete;

    // "direct" for the direct outbound; a chain by its landing node, after a landing mark. A tag
    // no node has is its own name (and not cached). Never fails: a failed lookup is logged and
    // the tag stands in.
    QCoro::Task<QString> handlerName(QString tag);
    // handlerName of each tag, in order, with one read of the database for all the tags the
    // cache does not hold.
    QCoro::Task<std::vector<QString>> handlerNames(std::vector<QString> tags);
    // Every node of a chain, first to last, joined by arrows; the tag itself when any of them is
    // missing or a part is not a node id.
    QCoro::Task<QString> handlerChainText(QString tag);
    // The node an entry went through, as its dialog's Node item shows it.
    QCoro::Task<QString> nodeText(ConnectionLogEntry entry);

private:
    // None when no node has the id; throws for a text that is not an id.
    QCoro::Task<std::optional<QString>> nameOfId(QString idText);
    // The shown name once the node's own is known: a chain's after the landing mark.
    QString cacheName(const QString& tag, const QString& nodeName);

    db::OutboundRepository& m_nodes;
    NameCache m_cache{kCacheSize};
};

// The mark of a chain's landing node in front of its name.
QString landingMark();

} // namespace logs
