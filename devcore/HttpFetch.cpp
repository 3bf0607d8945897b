#include "HttpFetch.h"

#include <curl/curl.h>

#include <memory>
#include <stdexcept>

namespace devcore {
namespace {

struct CurlCleanup { void operator()(CURL* curl) const { curl_easy_cleanup(curl); } };

std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

void check(CURLcode code, const char* errorBuffer) {
    if (code == CURLE_OK) return;
    throw std::runtime_error(errorBuffer[0] != '\0' ? errorBuffer : curl_easy_strerror(code));
}

} // namespace

std::string HttpFetch::get(const std::string& url, std::chrono::seconds timeout) {
    std::unique_ptr<CURL, CurlCleanup> curl(curl_easy_init());
    if (!curl) throw std::runtime_error("curl_easy_init failed");
    std::string body;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    CURL* handle = curl.get();
    check(curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorBuffer), errorBuffer);
    check(curl_easy_setopt(handle, CURLOPT_URL, url.c_str()), errorBuffer);
    check(curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https"), errorBuffer);
    check(curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"), errorBuffer);
    check(curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L), errorBuffer);
    check(curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 5L), errorBuffer);
    check(curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L), errorBuffer);
    check(curl_easy_setopt(handle, CURLOPT_TIMEOUT, static_cast<long>(timeout.count())),
          errorBuffer);
    check(curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, appendBody), errorBuffer);
    check(curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body), errorBuffer);
    check(curl_easy_perform(handle), errorBuffer);
    long status = 0;
    check(curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status), errorBuffer);
    if (status >= 400) throw std::runtime_error("HTTP " + std::to_string(status));
    return body;
}

} // namespace devcore
