// Feeds any bytes, as a fetched subscription body, to the decoder's streaming entry the way an
// update reads a body: each node handed on as it is decoded, each failed line written straight
// into the reply's encoded failedNodes. The first byte says whether the body then fails as a
// whole, which must take back every line it added and nothing before them. The reply's counts
// with those bytes appended must parse as the reply the client reads, with the same lines.

#include "ShareLinkDecoder.h"
#include "WireBytes.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using devcore::sharelinks::ReplyTooLarge;
using devcore::sharelinks::ShareLinkDecoder;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const bool failsAsAWhole = (data[0] & 1) != 0;
    const std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);

    devcore::EncodedStrings failed(x::api::UpdateSubscriptionResponse::kFailedNodesFieldNumber);
    // A line of an earlier subscription of the same run.
    failed.add("earlier");
    std::vector<std::string> lines{"earlier"};
    const devcore::EncodedStrings::Mark before = failed.mark();
    std::size_t nodes = 0;
    std::size_t handed = 0;
    try {
        nodes = ShareLinkDecoder::decode(
            body, ShareLinkDecoder::kMaxReplyBytes,
            [&](std::string_view line) {
                failed.add(line);
                lines.emplace_back(line);
            },
            [&](x::OutboundHandlerConfig&& node) {
                // The store keeps each node's encoding, and the client parses it.
                x::OutboundHandlerConfig stored;
                if (!stored.ParseFromString(node.SerializeAsString())) std::abort();
                ++handed;
            });
    } catch (const ReplyTooLarge&) {
        return 0;
    }
    if (nodes != handed) std::abort();
    if (failsAsAWhole) {
        failed.dropAfter(before);
        lines.resize(1);
    }
    if (failed.count() != static_cast<int>(lines.size())) std::abort();

    x::api::UpdateSubscriptionResponse counts;
    counts.set_successnodes(static_cast<std::int32_t>(nodes));
    x::api::UpdateSubscriptionResponse parsed;
    if (!parsed.ParseFromString(counts.SerializeAsString() + failed.take())) std::abort();
    if (parsed.failednodes_size() != static_cast<int>(lines.size())) std::abort();
    for (int i = 0; i < parsed.failednodes_size(); ++i)
        if (parsed.failednodes(i) != lines[static_cast<std::size_t>(i)]) std::abort();
    return 0;
}
