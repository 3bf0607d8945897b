#pragma once

#include "x/api/api.pb.h"

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string_view>

namespace devcore::sharelinks {

// The decoded nodes of a text would not fit in one reply the client takes.
class ReplyTooLarge : public std::length_error {
public:
    using std::length_error::length_error;
};

// Decodes the public share-link formats (vmess, vless, trojan, ss, socks, socks5, hysteria2,
// hy2) into nodes, one link a line. Time and memory grow linearly with the text.
class ShareLinkDecoder {
public:
    static constexpr std::size_t kMaxLineBytes = 64 * 1024;
    static constexpr std::size_t kEchoedChars = 1024;
    // The client's receive limit. A text of tiny links can give a reply five times its size.
    static constexpr std::size_t kMaxReplyBytes = 64 * 1024 * 1024;

    // Each non-blank line becomes a handler or, when it fails, an entry of failedNodes: the
    // line as valid UTF-8, cut to kEchoedChars characters. A UTF-8 BOM, CR before LF and
    // blank lines are skipped; a text that is wholly Base64 of UTF-8 is unwrapped once.
    // Throws ReplyTooLarge as soon as the serialised reply would pass maxReplyBytes.
    static x::api::DecodeResponse decode(std::string_view text,
                                         std::size_t maxReplyBytes = kMaxReplyBytes);
    // The same, with each node and each failed line handed on in order as it is decoded instead
    // of kept in a reply: a body of millions of lines need not be held as millions of messages
    // or strings. Returns the number of nodes.
    using FailedLine = std::function<void(std::string_view line)>;
    using Node = std::function<void(x::OutboundHandlerConfig&& node)>;
    static std::size_t decode(std::string_view text, std::size_t maxReplyBytes, const FailedLine& failedLine,
                              const Node& node);
    // One link; throws LinkError with the reason it is not a node.
    static x::OutboundHandlerConfig decodeLine(std::string_view line);
};

} // namespace devcore::sharelinks
