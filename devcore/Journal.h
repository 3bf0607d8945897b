#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

namespace devcore {

// The calls that reached the library, in arrival order. Requests come in already redacted:
// the journal is handed out to tests and must never hold keys, node credentials or secrets.
// Only the latest kMaxEntries are kept, so a long run does not grow the process without end.
class Journal {
public:
    static constexpr std::size_t kMaxEntries = 512;

    void record(std::string name, const nlohmann::json& request, int inFlight = 1);
    nlohmann::json toJson() const;
    void clear();

private:
    struct Entry {
        std::string name;
        std::int64_t timeMs;
        int inFlight;
        std::string request;  // JSON text
    };
    mutable std::mutex m_mutex;
    std::deque<Entry> m_entries;
};

} // namespace devcore
