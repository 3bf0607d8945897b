#pragma once

#include <chrono>
#include <string>

namespace devcore {

// A plain HTTP(S) GET through libcurl. Only http and https are followed, also on redirects, so
// a request can never read a local file, and only loopback addresses are connected to, so a
// test never sends anything off this machine. Throws std::runtime_error with the reason, or
// with "HTTP <status>" for an error reply.
class HttpFetch {
public:
    static std::string get(const std::string& url,
                           std::chrono::seconds timeout = std::chrono::seconds(60));
};

} // namespace devcore
