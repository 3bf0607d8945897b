#pragma once

#include "FetchRoute.h"

#include <chrono>
#include <cstddef>
#include <string>

namespace devcore {

// A plain HTTP(S) GET through libcurl, directly or through a route's SOCKS5 proxy, never
// through a proxy of the environment. Only http and https addresses are fetched, also on
// redirects (at most kMaxRedirects, each checked before it is followed), so a fetch can never
// read a local file, and never from https to plain http. Throws std::runtime_error with the
// reason, or with "HTTP <status>" for an error reply, as soon as its status is in (its page is
// not read). A body longer than maxBytes ends the transfer, so a hostile server cannot fill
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
    // A redirect from https goes only to https: the address may carry credentials.
    static bool isRedirectFollowed(const std::string& from, const std::string& to);
    static std::string get(const std::string& url, const Options& options);
};

} // namespace devcore
