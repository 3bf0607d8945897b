#pragma once

#include "TcpListener.h"

#include "x/config.pb.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace devcore {

struct LiveInbound {
    x::ProxyInboundConfig config;
    std::unique_ptr<TcpListener> listener;
};

// What the running core holds and the control RPCs change. Not locked: its owner guards it.
struct LiveState {
    std::vector<LiveInbound> inbounds;
    std::vector<x::SelectorConfig> selectors;
    x::RouterConfig router;
    x::GeoConfig geo;
    x::OutboundConfig outbound;
    x::DnsConfig dns;
    bool fakeDns = false;
    bool userLog = false;
    bool logAppId = false;
    std::int32_t subscriptionInterval = 0;
    bool autoSubscriptionUpdate = false;
    std::map<std::string, std::int32_t> handlerSpeeds;
    int handlerChanges = 0;
    // Counts the changes made; the geo digest is worked out again only after one.
    std::uint64_t version = 0;
    mutable std::optional<std::uint64_t> digestVersion;
    // The geo states taken in: cheap to poll where the digest must be worked out again.
    std::int64_t geoChanges = 0;
    mutable std::string digest;

    // Takes the live parts of a configuration and binds every inbound; throws
    // std::runtime_error "listen tcp ..." when one cannot be bound (nothing stays bound then).
    static LiveState start(const x::YxConfig& config);

    LiveInbound* findInbound(const std::string& tag);
    x::SelectorConfig* findSelector(const std::string& tag);
    nlohmann::json toJson() const;
    // The digest of the geo state, worked out again only after a change.
    const std::string& currentGeoDigest() const;
};

// The SHA-256, in hex, of a message's deterministic serialisation.
std::string messageDigest(const google::protobuf::MessageLite& message);
std::string geoDigest(const x::GeoConfig& geo);

} // namespace devcore
