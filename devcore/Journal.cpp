/*
 * Keeps a bounded, mutex-guarded log of calls. Each request is stored as JSON text and parsed back
 * only when the journal is read, so recording holds no JSON trees.
 */
#include "Journal.h"

#include <nlohmann/json.hpp>

#include <chrono>

namespace devcore {

void Journal::record(std::string name, const nlohmann::json& request, int inFlight) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // Serialised before the lock is taken, so a large request does not hold up other callers.
    Entry entry{std::move(name),
                std::chrono::duration_cast<std::chrono::milliseconds>(now).count(), inFlight,
                request.dump()};
    std::lock_guard lock(m_mutex);
    // Dropping the oldest entry first keeps the size at kMaxEntries: entry 513 pushes out entry 1.
    if (m_entries.size() == kMaxEntries) m_entries.pop_front();
    m_entries.push_back(std::move(entry));
}

nlohmann::json Journal::toJson() const {
    std::lock_guard lock(m_mutex);
    auto entries = nlohmann::json::array();
    for (const Entry& entry : m_entries) {
        entries.push_back({{"name", entry.name},
                           {"timeMs", entry.timeMs},
                           {"inFlight", entry.inFlight},
                           {"request", nlohmann::json::parse(entry.request)}});
    }
    return entries;
}

void Journal::clear() {
    std::lock_guard lock(m_mutex);
    m_entries.clear();
}

} // namespace devcore
