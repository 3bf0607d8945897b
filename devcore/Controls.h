#pragma once

#include "SocketAddress.h"

#include <chrono>
#include <cstddef>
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

// A scripted HandlerUsable: never answers, or waits the delay, then fails, answers the reply
// or, with neither, probes the node as unscripted calls do.
struct UsableScript {
    std::optional<UsableReply> reply;
    std::optional<InjectedFailure> failure;
    std::chrono::milliseconds delay{0};
    bool never = false;  // only the client's deadline or cancellation ends the call
};

// A scripted Decode: never answers, or waits the delay, then fails or, without a failure,
// decodes the text as unscripted calls do.
struct DecodeScript {
    std::optional<InjectedFailure> failure;
    std::chrono::milliseconds delay{0};
    bool never = false;  // only the client's deadline or cancellation ends the call
};

// How an unscripted HandlerUsable probes the node: a TCP connect, or the first byte back.
struct UsableProbe {
    bool firstByte = false;
    std::chrono::milliseconds timeout{2000};
};

// A scripted SpeedTest item. Items are sent as each one's delay after the stream opened has
// passed, as a core testing its nodes side by side would answer, so delays also set the order.
struct SpeedScript {
    std::optional<int> down;                 // nothing: as unscripted, from a probe of the node
    std::optional<std::string> tag;          // answered instead of the handler's own
    std::optional<InjectedFailure> failure;  // ends the stream with this status, at its time
    std::chrono::milliseconds delay{0};
    bool omit = false;                       // no item for this handler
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
    //   "handlerUsable": {"<tag or address:port>": {"ping": n, "ip": "...", "delayMs": n,
    //               "never": bool, "error": {"code": .., "message": ".."}} | null (removes)},
    //   "handlerUsableProbe": {"mode": "connect" | "firstByte", "timeoutMs": n (2000)},
    //   "speedTest": {"<tag or address:port>": down | {"down": n, "tag": "...", "delayMs": n,
    //               "omit": bool, "error": {"code": .., "message": ".."}} | null (removes)},
    //   "geoipMaxCountries": n | null (GeoIP answers at most n countries),
    //   "decode": {"delayMs": n, "never": bool, "error": {"code": .., "message": ".."}} | null
    //               (removes),
    //   "strictReferences": bool, "checkWintun": bool,
    //   "subscriptionTimeoutMs": n (60000; each subscription fetch ends after it),
    //   "monitorIntervalMs": n | null (MonitorServer samples every n ms, not the request's seconds),
    //   "exitDuringStop": "<text>" (the next Stop of a running core calls its onExit with the
    //               text from a thread of its own and goes on once that call has returned),
    //   "uploadLogKey": "<text>" | null (UploadLog takes only signatures of this key; none without),
    //   "tunAdapter": bool (true; false: a TUN start makes no adapter, for tests that run outside
    //               a network namespace of their own),
    //   "systemResolver": "<ip>:<port>" | null (where the TUN adapter's DNS queries go, in place
    //               of the first nameserver of /etc/resolv.conf)
    // Throws std::invalid_argument naming the first bad entry; nothing changes then.
    void apply(const std::string& jsonText);
    void clear();

    // Consumes one count of the failure configured for name.
    std::optional<InjectedFailure> takeFailure(const std::string& name);
    std::chrono::milliseconds delay(const std::string& name) const;

    bool hasGlobalV6() const;
    std::string country(const std::string& ip) const;
    std::optional<std::string> download(const std::string& url) const;
    std::optional<UsableScript> handlerUsable(const std::string& key) const;
    UsableProbe usableProbe() const;
    std::optional<SpeedScript> speed(const std::string& key) const;
    std::optional<std::size_t> geoipMaxCountries() const;
    std::optional<DecodeScript> decode() const;
    bool strictReferences() const;
    bool checkWintun() const;
    std::chrono::milliseconds subscriptionTimeout() const;
    std::optional<std::chrono::milliseconds> monitorInterval() const;
    // Consumes the exit text set for the next Stop.
    std::optional<std::string> takeExitDuringStop();
    std::optional<std::string> uploadLogKey() const;
    bool tunAdapter() const;
    std::optional<SocketAddress> systemResolver() const;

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
        std::map<std::string, UsableScript> handlerUsable;
        UsableProbe usableProbe;
        std::map<std::string, SpeedScript> speeds;
        std::optional<std::size_t> geoipMaxCountries;
        std::optional<DecodeScript> decode;
        bool strictReferences = false;
        bool checkWintun = false;
        std::chrono::milliseconds subscriptionTimeout{60000};
        std::optional<std::chrono::milliseconds> monitorInterval;
        std::optional<std::string> exitDuringStop;
        std::optional<std::string> uploadLogKey;
        bool tunAdapter = true;
        std::optional<SocketAddress> systemResolver;
    };

    mutable std::mutex m_mutex;
    Values m_values;
};

} // namespace devcore
