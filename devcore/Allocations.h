#pragma once

#include <cstdint>
#include <mutex>
#include <string_view>
#include <unordered_map>

namespace devcore {

// Every text and buffer handed to the caller, until it comes back through FreeString/FreeBytes.
// A pointer freed twice, never handed out, or freed through the wrong function aborts the
// process: that is a broken ownership contract in the caller, and it must not pass unseen.
class Allocations {
public:
    char* text(std::string_view value);
    void* bytes(std::string_view data);
    void freeText(char* text);
    void freeBytes(void* data);
    std::int64_t outstanding() const;

private:
    enum class Kind { Text, Bytes };
    void* allocate(std::string_view data, std::size_t extra, Kind kind);
    void release(void* pointer, Kind kind);

    mutable std::mutex m_mutex;
    std::unordered_map<void*, Kind> m_live;
};

} // namespace devcore
