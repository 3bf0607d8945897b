#pragma once

#include "FetchRoute.h"

#include <chrono>
#include <cstddef>
#include <string>

namespace devcore {

// A plain HTTP(S) GET through libcurl, directly or through a route's SOCKS5 proxy, never
// through a proxy of the environment. Only http and https addresses are fetched, also on
// redirects (at most kMaxRedirects, each checked before it is followed), so a fetch can never
// read a local file. Throws std::runtime_error with the reason, or with "HTTP <status>" for an
// error reply. A body longer than maxBytes ends the transfer, so a hostile server cannot fill
// the memory.
class HttpFetch {
public:
    static constexpr std::size_t kMaxBodyBytes = 64 * 1024 * 1024;
    static constexpr int kMaxRedirects = 5;

    // Subscriptions are fetched from anywhere, as the real core fetches them; the other
    // downloads (geo files, drivers) connect only to loopback addresses, so that a test never
    // sends anything off this machine.
    enum class Reach { loopbackOnly, anyAddress };

    struct Options {
        std::chrono::milliseconds timeout = std::chrono::seconds(60);
        std::size_t maxBytes = kMaxBodyBytes;
        FetchRoute route{};
        Reach reach = Reach::loopbackOnly;
    };

    static std::string get(const std::string& url);
    static std::string get(const std::string& url, const Options& options);
};

} // namespace devcore
