#include "HttpFetch.h"

#include "SocketAddress.h"

#include <curl/curl.h>
#include <sys/socket.h>

#include <memory>
#include <stdexcept>

namespace devcore {
namespace {

struct CurlCleanup { void operator()(CURL* curl) const { curl_easy_cleanup(curl); } };
struct UrlCleanup { void operator()(CURLU* url) const { curl_url_cleanup(url); } };
struct TextCleanup { void operator()(char* text) const { curl_free(text); } };

struct Body {
    std::string text;
    std::size_t maxBytes = 0;
    CURL* handle = nullptr;
    bool tooLarge = false;
    long endedByStatus = 0;  // an error or redirect reply, whose body is not read
};

std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* target) {
    auto& body = *static_cast<Body*>(target);
    // The status is known before the first byte of the body: the page of an error or a redirect
    // is never read, whatever its size.
    long status = 0;
    if (body.text.empty() && curl_easy_getinfo(body.handle, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK &&
        status >= 300) {
        body.endedByStatus = status;
        return 0;
    }
    if (body.text.size() + size * count > body.maxBytes) {
        body.tooLarge = true;
        return 0;  // curl ends the transfer with a write error
    }
    body.text.append(data, size * count);
    return size * count;
}

// The library runs inside the client, which starts other programs: no socket may leak into them.
curl_socket_t openSocket(void*, curlsocktype, curl_sockaddr* address) {
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

// The second loopback guard: whatever a name resolved to, only loopback sockets are opened.
curl_socket_t openLoopbackSocket(void* data, curlsocktype purpose, curl_sockaddr* address) {
    if (!SocketAddress::isLoopback(&address->addr)) return CURL_SOCKET_BAD;
    return openSocket(data, purpose, address);
}

// The first loopback guard, before any name is looked up: the host is localhost or a loopback
// address.
void requireLoopbackHost(const std::string& url) {
    std::unique_ptr<CURLU, UrlCleanup> parsed(curl_url());
    char* host = nullptr;
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK ||
        curl_url_get(parsed.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK)
        throw std::runtime_error("invalid URL");  // the address may hold a token
    std::unique_ptr<char, TextCleanup> owned(host);
    std::string name = host;
    if (name.size() > 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
    const auto address = SocketAddress::numeric(name, 0);
    if (name != "localhost" && !(address && address->isLoopback()))
        throw std::runtime_error("only loopback addresses are reached, not " + name);
}

// Checked before each request, the first and every redirect: curl's own protocol list would
// refuse the rest too, this says why.
void requireHttpScheme(const std::string& url) {
    std::unique_ptr<CURLU, UrlCleanup> parsed(curl_url());
    char* scheme = nullptr;
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK ||
        curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK)
        throw std::runtime_error("invalid URL");  // the address may hold a token
    std::unique_ptr<char, TextCleanup> owned(scheme);
    const std::string name = scheme;
    if (name != "http" && name != "https")
        throw std::runtime_error("only http and https addresses are fetched, not " + name + ":");
}

void check(CURLcode code, const char* errorBuffer) {
    if (code == CURLE_OK) return;
    throw std::runtime_error(errorBuffer[0] != '\0' ? errorBuffer : curl_easy_strerror(code));
}

std::string schemeOf(const std::string& url) {
    std::unique_ptr<CURLU, UrlCleanup> parsed(curl_url());
    char* scheme = nullptr;
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK ||
        curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK)
        return {};
    std::unique_ptr<char, TextCleanup> owned(scheme);
    return scheme;
}

} // namespace

bool HttpFetch::isRedirectFollowed(const std::string& from, const std::string& to) {
    return !(schemeOf(from) == "https" && schemeOf(to) != "https");
}

std::string HttpFetch::get(const std::string& url) { return get(url, Options{}); }

std::string HttpFetch::get(const std::string& url, const Options& options) {
    const FetchRoute& route = options.route;
    const std::size_t maxBytes = options.maxBytes;
    const bool loopbackOnly = options.reach == Reach::loopbackOnly;
    std::string next = url;
    for (int redirect = 0; redirect <= kMaxRedirects; ++redirect) {
        requireHttpScheme(next);
        if (loopbackOnly) requireLoopbackHost(next);
        std::unique_ptr<CURL, CurlCleanup> curl(curl_easy_init());
        if (!curl) throw std::runtime_error("curl_easy_init failed");
        Body body{.text = {}, .maxBytes = maxBytes, .handle = nullptr};
        char errorBuffer[CURL_ERROR_SIZE] = {};
        CURL* handle = curl.get();
        body.handle = handle;
        check(curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorBuffer), errorBuffer);
        check(curl_easy_setopt(handle, CURLOPT_URL, next.c_str()), errorBuffer);
        check(curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https"), errorBuffer);
        // An empty proxy: none, also none from the environment.
        check(curl_easy_setopt(handle, CURLOPT_PROXY, route.proxy.c_str()), errorBuffer);
        if (!route.user.empty()) {
            check(curl_easy_setopt(handle, CURLOPT_PROXYUSERNAME, route.user.c_str()), errorBuffer);
            check(curl_easy_setopt(handle, CURLOPT_PROXYPASSWORD, route.password.c_str()), errorBuffer);
        }
        check(curl_easy_setopt(handle, CURLOPT_OPENSOCKETFUNCTION, loopbackOnly ? openLoopbackSocket : openSocket),
              errorBuffer);
        check(curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L), errorBuffer);
        check(curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(options.timeout.count())),
              errorBuffer);
        check(curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, appendBody), errorBuffer);
        check(curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body), errorBuffer);
        const CURLcode performed = curl_easy_perform(handle);
        if (body.tooLarge)
            throw std::runtime_error("body larger than " + std::to_string(maxBytes) + " bytes");
        if (!body.endedByStatus) check(performed, errorBuffer);
        long status = 0;
        check(curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status), errorBuffer);
        char* location = nullptr;
        check(curl_easy_getinfo(handle, CURLINFO_REDIRECT_URL, &location), errorBuffer);
        if (status >= 300 && status < 400 && location != nullptr) {
            // Followed by hand, so that each hop passes the host check; a subscription's address
            // carries its token, which must not go out in the clear after an https start.
            if (!isRedirectFollowed(next, location))
                throw std::runtime_error("a redirect from https to plain http is not followed");
            next = location;
            continue;
        }
        if (status >= 300) throw std::runtime_error("HTTP " + std::to_string(status));
        return std::move(body.text);
    }
    throw std::runtime_error("too many redirects");  // the address may hold a token
}

} // namespace devcore
