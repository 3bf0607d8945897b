#pragma once

#include <google/protobuf/any.pb.h>

#include <optional>
#include <string_view>

namespace devcore::sharelinks {

// The packed header setting of a KCP or QUIC header type as the core defines it: none (or
// nothing) sets no header; srtp, utp, wechat-video, dtls and wireguard pack the core's message
// of that disguise, which has no settings a link can give. Throws LinkError for any other name.
std::optional<google::protobuf::Any> packetHeaderOf(std::string_view transport, std::string_view headerType);

} // namespace devcore::sharelinks
