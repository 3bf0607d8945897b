#pragma once

#include "LogItems.h"

#include "x/userlogger/userlogger.pb.h"

namespace logs {

// Log items from the core's user-log records. Their texts come from outside and are kept as
// sent; the views show them as plain text.
ConnectionLogEntry routeEntry(const x::userlogger::RouteMessage& message, QDateTime handledAt);
// The record's own time: seconds since the epoch, in local time.
RejectLogEntry rejectEntry(const x::userlogger::RejectMessage& message);
// A copy of the entry with the session's end report.
ConnectionLogEntry withSessionEnd(ConnectionLogEntry entry, const x::userlogger::SessionError& message);

} // namespace logs
