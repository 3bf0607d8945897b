/*
 * Builds the running state from a configuration, looks up its parts by tag and reports it as JSON
 * for tests. The report pairs redacted, readable sections with SHA-256 digests of the unredacted
 * messages, so a difference hidden by redaction still shows. The geo digest is cached against the
 * version counter, so code that changes the geo state must also raise version, or the old digest
 * is reported.
 */
#include "LiveState.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <openssl/sha.h>

#include "MessageJson.h"

#include <nlohmann/json.hpp>

namespace devcore {

LiveState LiveState::start(const x::YxConfig& config) {
    LiveState state;
    // Each listener is bound as its entry is built; if one throws, the local state is destroyed
    // and takes the listeners bound so far with it.
    for (const auto& inbound : config.inboundmanager().handlers())
        state.inbounds.push_back(
            LiveInbound{inbound, std::make_unique<TcpListener>(inbound.address(), inbound.port())});
    state.selectors.assign(config.selectors().selectors().begin(),
                           config.selectors().selectors().end());
    state.router = config.router();
    state.geo = config.geo();
    state.outbound = config.outbound();
    state.dns = config.dns();
    // Only the first server with a fake DNS section decides, even when it is disabled and a later
    // one is enabled.
    for (const auto& server : config.dns().dnsservers()) {
        if (server.has_fakednsserver()) {
            state.fakeDns = server.fakednsserver().enabled();
            break;
        }
    }
    state.userLog = config.log().userlog();
    state.logAppId = config.log().logappid();
    state.subscriptionInterval = static_cast<std::int32_t>(config.subscription().interval());
    state.autoSubscriptionUpdate = config.subscription().periodicupdate();
    return state;
}

// The pointer leads into the vector, so adding or removing inbounds can invalidate it; null means
// that no inbound has the tag. With duplicate tags the first one wins.
LiveInbound* LiveState::findInbound(const std::string& tag) {
    for (auto& inbound : inbounds)
        if (inbound.config.tag() == tag) return &inbound;
    return nullptr;
}

x::SelectorConfig* LiveState::findSelector(const std::string& tag) {
    for (auto& selector : selectors)
        if (selector.tag() == tag) return &selector;
    return nullptr;
}

std::string messageDigest(const google::protobuf::MessageLite& message) {
    // The JSON form shortens long lists; the digest lets a test compare a whole section.
    std::string bytes;
    {
        // The inner block matters: the coded stream writes its buffered bytes back when it is
        // destroyed, so the string is complete only after the closing brace.
        google::protobuf::io::StringOutputStream output(&bytes);
        google::protobuf::io::CodedOutputStream coded(&output);
        // Map fields have no fixed order otherwise, and equal messages could give different
        // digests.
        coded.SetSerializationDeterministic(true);
        message.SerializeToCodedStream(&coded);
    }
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char byte : digest) {
        // High half first: the byte 0xa7 becomes "a7".
        hex.push_back(kHex[byte >> 4]);
        hex.push_back(kHex[byte & 0xf]);
    }
    return hex;
}

std::string geoDigest(const x::GeoConfig& geo) { return messageDigest(geo); }

const std::string& LiveState::currentGeoDigest() const {
    // An empty digestVersion differs from every number, so the first call computes the digest even
    // at version 0. This const method writes the cache, so callers that only read, toJson among
    // them, need the owner's exclusive guard too.
    if (digestVersion != version) {
        digest = geoDigest(geo);
        digestVersion = version;
    }
    return digest;
}

nlohmann::json LiveState::toJson() const {
    using nlohmann::json;
    json inboundList = json::array();
    for (const auto& inbound : inbounds)
        inboundList.push_back({{"tag", inbound.config.tag()},
                               {"address", inbound.listener->address()},
                               {"port", inbound.listener->port()}});
    json selectorList = json::array();
    for (const auto& selector : selectors) selectorList.push_back(MessageJson::redacted(selector));
    // The selectors are held as a plain vector, so they are put back into one message to be
    // digested as a section; their order counts.
    x::SelectorsConfig selectorSection;
    for (const auto& selector : selectors) *selectorSection.add_selectors() = selector;
    return json{{"inbounds", std::move(inboundList)},
                {"routerDigest", messageDigest(router)},
                {"selectorsDigest", messageDigest(selectorSection)},
                {"dnsDigest", messageDigest(dns)},
                {"selectors", std::move(selectorList)},
                {"router", MessageJson::redacted(router)},
                {"geo", MessageJson::redacted(geo)},
                {"geoDigest", currentGeoDigest()},
                {"fakeDns", fakeDns},
                {"userLog", userLog},
                {"logAppId", logAppId},
                {"subscriptionInterval", subscriptionInterval},
                {"autoSubscriptionUpdate", autoSubscriptionUpdate},
                {"handlerSpeeds", handlerSpeeds},
                {"handlerChanges", handlerChanges}};
}

} // namespace devcore
