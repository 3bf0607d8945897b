#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace devcore {

struct InjectedFailure {
    int code = 2;  // gRPC UNKNOWN; exports use only the message
    std::string message;
};

struct UsableReply {
    int ping = -1;
    std::string ip;
};

// What tests inject: failures, delays and scripted replies, set from JSON (see apply).
// Thread-safe: read by the exports and by every RPC thread.
class Controls {
public:
    // Merges a JSON object into the controls:
    //   "failures": {"<export or RPC>": {"code": 5 | "NOT_FOUND", "message": "...", "count": n}}
    //               (count absent or negative: every call; 0 removes the entry)
    //   "delaysMs": {"<export or RPC>": ms}
    //   "hasGlobalV6": bool, "geoip": {"<ip>": "<code>"}, "downloads": {"<url>": "<content>"},
    //   "handlerUsable": {"<tag or address:port>": {"ping": n, "ip": "..."}},
    //   "speedTest": {"<tag>": down}, "strictReferences": bool, "checkWintun": bool
    // Throws std::invalid_argument naming the first bad entry; nothing changes then.
    void apply(const std::string& jsonText);
    void clear();

    // Consumes one count of the failure configured for name.
    std::optional<InjectedFailure> takeFailure(const std::string& name);
    std::chrono::milliseconds delay(const std::string& name) const;

    bool hasGlobalV6() const;
    std::string country(const std::string& ip) const;
    std::optional<std::string> download(const std::string& url) const;
    std::optional<UsableReply> handlerUsable(const std::string& key) const;
    std::optional<int> speed(const std::string& tag) const;
    bool strictReferences() const;
    bool checkWintun() const;

private:
    struct Failure {
        InjectedFailure failure;
        int remaining = -1;
    };
    struct Values {
        std::map<std::string, Failure> failures;
        std::map<std::string, std::chrono::milliseconds> delays;
        bool hasGlobalV6 = false;
        std::map<std::string, std::string> geoip;
        std::map<std::string, std::string> downloads;
        std::map<std::string, UsableReply> handlerUsable;
        std::map<std::string, int> speeds;
        bool strictReferences = false;
        bool checkWintun = false;
    };

    mutable std::mutex m_mutex;
    Values m_values;
};

} // namespace devcore
