/*
 * Maps the core's protobuf records to log items field by field, turning UTF-8 texts into QString.
 * A route record starts an entry, and a later session report fills in its traffic, error and DNS
 * fields.
 */
#include "UserLogMessages.h"

namespace logs {
namespace {

QString text(const std::string& utf8) { return QString::fromStdString(utf8); }

} // namespace

ConnectionLogEntry routeEntry(const x::userlogger::RouteMessage& message, QDateTime handledAt) {
    ConnectionLogEntry entry;
    // The caller's time is used; the record's own timestamp is not read here.
    entry.time = std::move(handledAt);
    entry.tag = text(message.tag());
    entry.dst = text(message.dst());
    entry.appId = text(message.appid());
    entry.sniffDomain = text(message.sniffdomain());
    entry.ipToDomain = text(message.iptodomain());
    entry.sid = message.sid();
    entry.selectorTag = text(message.selectortag());
    return entry;
}

RejectLogEntry rejectEntry(const x::userlogger::RejectMessage& message) {
    return RejectLogEntry{QDateTime::fromSecsSinceEpoch(message.timestamp()).toLocalTime(), text(message.dst()),
                          text(message.domain()), text(message.appid()), text(message.reason())};
}

// The entry is taken by value, so the caller's own stays unchanged unless it is moved in.
ConnectionLogEntry withSessionEnd(ConnectionLogEntry entry, const x::userlogger::SessionError& message) {
    entry.up = message.up();
    entry.down = message.down();
    entry.errorText = text(message.message());
    entry.dns = text(message.dns());
    return entry;
}

} // namespace logs
