#pragma once

#include "XStatus.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <variant>

namespace logs {

// One routed connection. Two entries are the same connection when their session ids match: a
// session's end report replaces the entry with a copy that carries it.
struct ConnectionLogEntry {
    QDateTime time;                     // when the client handled the route message
    QString tag;                        // "direct", a node's row id, or ids joined by "-"
    std::optional<QString> handlerName; // resolved when made, only while node names are shown
    QString dst;
    QString appId;
    QString errorText;                  // empty until the session's end report
    QString sniffDomain;
    QString dns;
    QString ipToDomain;
    std::optional<std::uint32_t> up;
    std::optional<std::uint32_t> down;
    std::uint32_t sid = 0;
    QString selectorTag;

    bool isDirect() const;
    bool operator==(const ConnectionLogEntry& other) const { return sid == other.sid; }
};

// One rejected connection.
struct RejectLogEntry {
    QDateTime time;
    QString dst;
    QString domain;
    QString appId;
    QString reason;

    // The domain, or the destination when the core gave no domain.
    const QString& shownAddress() const { return domain.isEmpty() ? dst : domain; }
    bool operator==(const RejectLogEntry&) const = default;
};

// One change of the core's status: only disconnected, connecting, connected and disconnecting.
struct ConnectionStatusLogEntry {
    QDateTime time;
    core::XStatus status = core::XStatus::disconnected;
    bool operator==(const ConnectionStatusLogEntry&) const = default;
};

using ConnectionLogItem = std::variant<ConnectionLogEntry, RejectLogEntry, ConnectionStatusLogEntry>;

const QDateTime& itemTime(const ConnectionLogItem& item);

} // namespace logs
