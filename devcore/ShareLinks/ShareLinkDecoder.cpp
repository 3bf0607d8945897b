#include "ShareLinkDecoder.h"

#include "LinkError.h"
#include "LinkSchemes.h"
#include "LinkText.h"

#include <google/protobuf/io/coded_stream.h>

#include <array>
#include <optional>
#include <string>
#include <utility>

namespace devcore::sharelinks {
namespace {

using SchemeDecoder = x::OutboundHandlerConfig (*)(std::string_view);

constexpr std::array<std::pair<std::string_view, SchemeDecoder>, 8> kSchemes = {{
    {"vmess", decodeVmess},
    {"vless", decodeVless},
    {"trojan", decodeTrojan},
    {"ss", decodeShadowsocks},
    {"socks", decodeSocks},
    {"socks5", decodeSocks},
    {"hysteria2", decodeHysteria2},
    {"hy2", decodeHysteria2},
}};

constexpr std::string_view kBom = "\xEF\xBB\xBF";

std::string_view withoutBom(std::string_view text) {
    return text.substr(0, kBom.size()) == kBom ? text.substr(kBom.size()) : text;
}

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// A subscription body is often one Base64 block of the link lines: unwrapped once, and only
// when it decodes to UTF-8 or to links (whose names may be in another encoding), so a text of
// links is never mistaken for it.
std::optional<std::string> unwrappedBase64(std::string_view text) {
    if (trimmed(text).empty()) return std::nullopt;
    auto decoded = LinkText::fromBase64(text);
    if (!decoded || (!LinkText::isUtf8(*decoded) && decoded->find("://") == std::string::npos)) return std::nullopt;
    return decoded;
}

// The decoder for the line's scheme, or nothing with the reason. Lines that are no link at all
// fail here without an exception: a pasted text may hold millions of them.
SchemeDecoder decoderOf(std::string_view line, std::string& reason) {
    if (line.size() > ShareLinkDecoder::kMaxLineBytes) {
        reason = "line longer than 64 KiB";
        return nullptr;
    }
    // Only the name, after '#', may be in another encoding: its decoder makes it UTF-8.
    if (!LinkText::isUtf8(line.substr(0, line.find('#')))) {
        reason = "line is not valid UTF-8";
        return nullptr;
    }
    const std::size_t separator = line.find("://");
    if (separator == std::string_view::npos) {
        reason = "not a link";
        return nullptr;
    }
    const std::string scheme = LinkText::lowered(line.substr(0, separator));
    for (const auto& [name, decoder] : kSchemes)
        if (scheme == name) return decoder;
    reason = "unknown scheme \"" + scheme + "\"";
    return nullptr;
}

// What one more element of a repeated field adds to the serialised reply.
std::size_t entryBytes(std::size_t size) {
    return 1 + google::protobuf::io::CodedOutputStream::VarintSize64(size) + size;
}

// Each node goes to node, each failed line to failedLine; returns the number of nodes.
std::size_t decodeInto(std::string_view text, std::size_t maxReplyBytes, const ShareLinkDecoder::FailedLine& failedLine,
                       const ShareLinkDecoder::Node& node) {
    text = withoutBom(text);
    const std::optional<std::string> unwrapped = unwrappedBase64(text);
    if (unwrapped) text = withoutBom(*unwrapped);

    std::size_t replyBytes = 0;
    std::size_t nodes = 0;
    const auto count = [&](std::size_t size) {
        replyBytes += entryBytes(size);
        if (replyBytes > maxReplyBytes)
            throw ReplyTooLarge("the decoded nodes pass " + std::to_string(maxReplyBytes) +
                                " bytes");
    };
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty()) continue;
        std::string reason;
        std::optional<x::OutboundHandlerConfig> handler;
        if (const SchemeDecoder decoder = decoderOf(line, reason)) {
            try {
                handler = decoder(line);
            } catch (const LinkError&) {
                // The reason is not part of the reply: failedNodes holds only lines.
            }
        }
        if (!handler) {
            const std::string echoed = LinkText::echo(line, ShareLinkDecoder::kEchoedChars);
            count(echoed.size());
            failedLine(echoed);
            continue;
        }
        count(handler->ByteSizeLong());
        node(std::move(*handler));
        ++nodes;
    }
    return nodes;
}

} // namespace

x::api::DecodeResponse ShareLinkDecoder::decode(std::string_view text, std::size_t maxReplyBytes) {
    x::api::DecodeResponse reply;
    decodeInto(
        text, maxReplyBytes, [&reply](std::string_view line) { reply.add_failednodes(std::string(line)); },
        [&reply](x::OutboundHandlerConfig&& node) { *reply.add_handlers() = std::move(node); });
    return reply;
}

std::size_t ShareLinkDecoder::decode(std::string_view text, std::size_t maxReplyBytes, const FailedLine& failedLine,
                                     const Node& node) {
    return decodeInto(text, maxReplyBytes, failedLine, node);
}

x::OutboundHandlerConfig ShareLinkDecoder::decodeLine(std::string_view line) {
    std::string reason;
    const SchemeDecoder decoder = decoderOf(line, reason);
    if (!decoder) throw LinkError(reason);
    return decoder(line);
}

} // namespace devcore::sharelinks
