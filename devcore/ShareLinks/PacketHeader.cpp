/*
 * Looks up the link's header type in a fixed table and wraps the matching message name in a
 * protobuf Any.
 */
#include "PacketHeader.h"

#include "LinkError.h"
#include "LinkText.h"

#include <array>
#include <string>
#include <utility>

namespace devcore::sharelinks {
namespace {

// The messages are the core's own and carry only defaults here, so an empty value packs them.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kHeaderMessages{{
    {"srtp", "x.transport.headers.srtp.Config"},
    {"utp", "x.transport.headers.utp.Config"},
    {"wechat-video", "x.transport.headers.wechat.VideoConfig"},
    {"dtls", "x.transport.headers.tls.PacketConfig"},
    {"wireguard", "x.transport.headers.wireguard.WireguardConfig"},
}};

} // namespace

std::optional<google::protobuf::Any> packetHeaderOf(std::string_view transport, std::string_view headerType) {
    const std::string name = LinkText::lowered(headerType);
    if (name.empty() || name == "none") return std::nullopt;
    // The keys are compared with the lowered name, so a new one must be lower case: "SRTP" finds
    // "srtp".
    for (const auto& [header, message] : kHeaderMessages) {
        if (header != name) continue;
        google::protobuf::Any packed;
        // Only the type URL is filled. Zero value bytes are a valid protobuf message with every
        // field at its default, so nothing needs serialising here.
        packed.set_type_url("type.googleapis.com/" + std::string(message));
        return packed;
    }
    throw LinkError(std::string(transport) + " header type \"" + name + "\" is not supported");
}

} // namespace devcore::sharelinks
