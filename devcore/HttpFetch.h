#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace devcore {

// A plain HTTP(S) GET through libcurl. Only http and https are followed, also on redirects, so
// a request can never read a local file, and only loopback addresses are connected to, so a
// test never sends anything off this machine. Throws std::runtime_error with the reason, or
// with "HTTP <status>" for an error reply. A body longer than maxBytes ends the transfer, so a
// hostile server cannot fill the memory.
class HttpFetch {
public:
    static constexpr std::size_t kMaxBodyBytes = 64 * 1024 * 1024;

    static std::string get(const std::string& url,
                           std::chrono::milliseconds timeout = std::chrono::seconds(60),
                           std::size_t maxBytes = kMaxBodyBytes);
};

} // namespace devcore
