/*
 * Turns outbound tags, which are "direct", a node id or ids joined by dashes, into the names the
 * log shows. handlerName and handlerNames ask the shared cache first and go to the repository only
 * for what it lacks, storing what they find through cacheName. handlerChainText and the
 * single-node path of nodeText read the repository on each call. When a lookup throws, the error
 * is logged and the raw tag is shown instead.
 */
#include "HandlerNames.h"

#include "AppError.h"
#include "BuiltInNames.h"
#include "HandlerRows.h"
#include "Log.h"
#include "OutboundRepository.h"
#include "Validators.h"

#include <QHash>
#include <QStringList>

namespace logs {

QString landingMark() { return QString::fromUtf8("\U0001F6EC"); }

namespace {

QString notAnIdText(const QString& idText) { return QStringLiteral("\"") + idText + QStringLiteral("\" is not a node id"); }
bool isChain(const QString& tag) { return tag.contains(QLatin1Char('-')); }
// The node a tag names: a chain's landing node.
QString nodeIdText(const QString& tag) { return isChain(tag) ? tag.section(QLatin1Char('-'), -1) : tag; }

} // namespace

QCoro::Task<std::optional<QString>> HandlerNames::nameOfId(QString idText) {
    const std::optional<qint64> id = core::parseInteger(idText);
    if (!id) throw engine::AppError(notAnIdText(idText));
    const std::optional<db::OutboundHandler> node = co_await m_nodes.getHandler(*id);
    if (!node) co_return std::nullopt;
    co_return db::rowHandlerTag(*node);
}

// The key is the whole tag, not the landing id: "3-9" and "9" name the same node but get separate
// entries, the first with the mark and the second without.
QString HandlerNames::cacheName(const QString& tag, const QString& nodeName) {
    const QString shown = isChain(tag) ? landingMark() + nodeName : nodeName;
    m_cache.insert(tag, shown);
    return shown;
}

// The tag is taken by value because it is read again after the co_await, when the caller's string
// may be gone.
QCoro::Task<QString> HandlerNames::handlerName(QString tag) {
    if (tag == QLatin1String(core::names::kDirectOutbound)) co_return tag;
    if (std::optional<QString> cached = m_cache.find(tag)) co_return *cached;
    QString failure;
    try {
        const std::optional<QString> name = co_await nameOfId(nodeIdText(tag));
        // Nothing is cached here, so a node added later under this id is found by the next call.
        if (!name) co_return tag;
        co_return cacheName(tag, *name);
    } catch (const std::exception& e) {
        failure = engine::errorText(e);
    }
    engine::logError(QStringLiteral("getHandlerName error: ") + failure);
    co_return tag;
}

QCoro::Task<std::vector<QString>> HandlerNames::handlerNames(std::vector<QString> tags) {
    std::vector<QString> names;
    names.reserve(tags.size());
    std::vector<std::size_t> unknown;  // indexes of the tags to read
    std::vector<std::int64_t> ids;
    for (const QString& tag : tags) {
        names.push_back(tag);  // until a name is known, and for good when none is
        if (tag == QLatin1String(core::names::kDirectOutbound)) continue;
        if (std::optional<QString> cached = m_cache.find(tag)) {
            names.back() = *cached;
            continue;
        }
        const QString idText = nodeIdText(tag);
        const std::optional<qint64> id = core::parseInteger(idText);
        // A malformed tag keeps its own text and stays out of the batch, so the other tags are
        // still looked up.
        if (!id) {
            engine::logError(QStringLiteral("getHandlerName error: ") + notAnIdText(idText));
            continue;
        }
        // unknown and ids grow together, so ids[k] belongs to tags[unknown[k]]. With {"direct",
        // "7", "3-9"} and an empty cache, unknown is {1, 2} and ids is {7, 9}.
        unknown.push_back(names.size() - 1);
        ids.push_back(*id);
    }
    if (ids.empty()) co_return names;
    QString failure;
    try {
        QCoro::Task<QList<db::OutboundHandler>> read = m_nodes.getHandlersByIds(ids);
        const QList<db::OutboundHandler> nodes = co_await std::move(read);
        QHash<qint64, QString> nodeNames;
        for (const db::OutboundHandler& node : nodes) nodeNames.insert(node.id, db::rowHandlerTag(node));
        // Walks the requested tags rather than the returned rows, so row order does not matter, an
        // id without a row leaves its tag in place, and "9" and "3-9" both get the name of node 9.
        for (std::size_t k = 0; k < unknown.size(); ++k) {
            const auto found = nodeNames.constFind(ids[k]);
            if (found != nodeNames.cend()) names[unknown[k]] = cacheName(tags[unknown[k]], *found);
        }
        co_return names;
    } catch (const std::exception& e) {
        failure = engine::errorText(e);
    }
    engine::logError(QStringLiteral("getHandlerName error: ") + failure);
    co_return names;
}

QCoro::Task<QString> HandlerNames::handlerChainText(QString tag) {
    QStringList names;
    QString failure;
    try {
        // Reads the nodes one after the other. A tag without a dash has a single part and gives
        // that node's name with no arrow.
        for (const QString& part : tag.split(QLatin1Char('-'))) {
            const std::optional<QString> name = co_await nameOfId(part);
            if (!name) co_return tag;
            names << *name;
        }
        co_return names.join(QString::fromUtf8(" \u2192 "));
    } catch (const std::exception& e) {
        failure = engine::errorText(e);
    }
    engine::logError(QStringLiteral("handlerChainText error: ") + failure);
    co_return tag;
}

QCoro::Task<QString> HandlerNames::nodeText(ConnectionLogEntry entry) {
    // A stored name with the mark shows only the landing node, so the full chain is read again
    // from the tag; a stored name without it is returned as it is.
    const bool landing = entry.handlerName && entry.handlerName->startsWith(landingMark());
    if (entry.handlerName && !landing) co_return *entry.handlerName;
    if (landing || entry.tag.contains(QLatin1Char('-'))) co_return co_await handlerChainText(entry.tag);
    QString failure;
    try {
        const std::optional<QString> name = co_await nameOfId(entry.tag);
        co_return name.value_or(entry.tag);
    } catch (const std::exception& e) {
        failure = engine::errorText(e);
    }
    engine::logError(QStringLiteral("nodeText error: ") + failure);
    co_return entry.tag;
}

} // namespace logs
