#include "Allocations.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace devcore {

char* Allocations::text(std::string_view value) {
    auto* text = static_cast<char*>(allocate(value, 1, Kind::Text));
    text[value.size()] = '\0';
    return text;
}

void* Allocations::bytes(std::string_view data) {
    return allocate(data, 0, Kind::Bytes);
}

void Allocations::freeText(char* text) {
    release(text, Kind::Text);
}

void Allocations::freeBytes(void* data) {
    release(data, Kind::Bytes);
}

std::int64_t Allocations::outstanding() const {
    std::lock_guard lock(m_mutex);
    return static_cast<std::int64_t>(m_live.size());
}

void* Allocations::allocate(std::string_view data, std::size_t extra, Kind kind) {
    // malloc because the caller's side of the contract is a C free function; at least one byte
    // so that an empty buffer still has a pointer of its own.
    void* memory = std::malloc(data.size() + extra > 0 ? data.size() + extra : 1);
    if (memory == nullptr) throw std::bad_alloc();
    if (!data.empty()) std::memcpy(memory, data.data(), data.size());
    std::lock_guard lock(m_mutex);
    m_live.emplace(memory, kind);
    return memory;
}

void Allocations::release(void* pointer, Kind kind) {
    if (pointer == nullptr) return;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_live.find(pointer);
        if (it != m_live.end() && it->second == kind) {
            m_live.erase(it);
            std::free(pointer);
            return;
        }
    }
    std::fprintf(stderr, "devcore: %s of a pointer that it does not own\n",
                 kind == Kind::Text ? "FreeString" : "FreeBytes");
    std::abort();
}

} // namespace devcore
