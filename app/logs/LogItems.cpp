/*
 * Reads facts off log items; itemTime returns a reference into the item, valid only while it
 * lives.
 */
#include "LogItems.h"

#include "BuiltInNames.h"

namespace logs {

bool ConnectionLogEntry::isDirect() const { return tag == QLatin1String(core::names::kDirectOutbound); }

const QDateTime& itemTime(const ConnectionLogItem& item) {
    return std::visit([](const auto& entry) -> const QDateTime& { return entry.time; }, item);
}

} // namespace logs
