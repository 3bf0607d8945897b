// Feeds any bytes to the share-link decoder. Besides the sanitizers' faults, a reply that the
// client could not parse back, or a failed line echoed past its bound, ends the run.

#include "LinkText.h"
#include "ShareLinkDecoder.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using devcore::sharelinks::LinkText;
using devcore::sharelinks::ReplyTooLarge;
using devcore::sharelinks::ShareLinkDecoder;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    x::api::DecodeResponse reply;
    try {
        // A small limit, so that the refusal is reached as well.
        reply = ShareLinkDecoder::decode(text, 1 << 20);
    } catch (const ReplyTooLarge&) {
        return 0;
    }
    for (const std::string& line : reply.failednodes())
        if (line.empty() || !LinkText::isUtf8(line) || line.size() > 3 * ShareLinkDecoder::kEchoedChars)
            std::abort();
    // Strings of proto3 messages must be UTF-8: a parse that fails here fails in the client.
    x::api::DecodeResponse parsed;
    if (!parsed.ParseFromString(reply.SerializeAsString())) std::abort();
    if (parsed.handlers_size() != reply.handlers_size()) std::abort();
    return 0;
}
