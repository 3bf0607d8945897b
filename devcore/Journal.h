#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace devcore {

// The calls that reached the library, in arrival order. Requests come in already redacted:
// the journal is handed out to tests and must never hold keys, node credentials or secrets.
class Journal {
public:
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
    std::vector<Entry> m_entries;
};

} // namespace devcore
