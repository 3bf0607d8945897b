/*
 * Checks wire bytes put together by hand against protobuf's own parser: string entries encoded one
 * at a time, buffers joined from several pieces, and a parse that keeps the first entries of a
 * repeated field yet counts them all. The joins rest on a protobuf rule: encodings laid end to end
 * parse as one merged message.
 */
#include "WireBytes.h"

#include "x/api/api.pb.h"

#include <gmock/gmock.h>
#include <grpcpp/support/byte_buffer.h>

#include <optional>
#include <string>
#include <vector>

namespace devcore::tests {
namespace {

using ::testing::ElementsAreArray;

// Lengths across the one- and two-byte varint edge, an empty line and non-ASCII text.
const std::vector<std::string> kLines = {"", "a", std::string(127, 'x'), std::string(128, 'y'),
                                         std::string(300, 'z'), "节点 ü \xF0\x9F\x87\xA9\xF0\x9F\x87\xAA"};

// Uses EXPECT because ASSERT cannot be used in a function that returns a value; after a failed
// parse the caller goes on with whatever the reply holds.
x::api::UpdateSubscriptionResponse parsed(grpc::ByteBuffer bytes) {
    x::api::UpdateSubscriptionResponse reply;
    EXPECT_TRUE(parseMessage(bytes, reply));
    return reply;
}

TEST(EncodedStringsTest, AfterAMessagesEncodingTheEntriesParseAsItsRepeatedField) {
    x::api::UpdateSubscriptionResponse counts;
    counts.set_success(2);
    counts.set_successnodes(35);
    (*counts.mutable_errorreasons())["http://a"] = "HTTP 404";
    // Each entry is written with this field number, which is what lets the bytes parse as
    // failednodes.
    EncodedStrings failed(x::api::UpdateSubscriptionResponse::kFailedNodesFieldNumber);
    // The length of the 127-byte line fits in one byte, 0x7F, while 128 needs two, 0x80 0x01.
    for (const std::string& line : kLines) failed.add(line);
    EXPECT_EQ(failed.count(), static_cast<int>(kLines.size()));

    const x::api::UpdateSubscriptionResponse reply = parsed(byteBufferOf({counts.SerializeAsString(), failed.take()}));

    EXPECT_EQ(reply.success(), 2);
    EXPECT_EQ(reply.successnodes(), 35);
    EXPECT_EQ(reply.errorreasons().at("http://a"), "HTTP 404");
    EXPECT_THAT(reply.failednodes(), ElementsAreArray(kLines));
    // take() hands the bytes over and resets the count, so a second take has nothing to give.
    EXPECT_EQ(failed.count(), 0);
    EXPECT_TRUE(failed.take().empty());
}

TEST(EncodedStringsTest, EntriesAfterAMarkAreDroppedAndThoseBeforeStay) {
    EncodedStrings failed(x::api::UpdateSubscriptionResponse::kFailedNodesFieldNumber);
    failed.add("first");
    const EncodedStrings::Mark mark = failed.mark();
    failed.add("second");
    failed.add(std::string(200, 's'));
    // Takes back both later entries, bytes and count alike: the count falls from 3 to 1, and
    // "third" makes it 2.
    failed.dropAfter(mark);
    failed.add("third");

    EXPECT_EQ(failed.count(), 2);
    EXPECT_THAT(parsed(byteBufferOf({failed.take()})).failednodes(), ElementsAreArray({"first", "third"}));
}

TEST(WireBytesTest, AnEmptyMessageAndUnreadableBytes) {
    // Zero bytes are a valid encoding of a message with no field set, so this parses rather than
    // fails.
    EXPECT_EQ(parsed(byteBufferOf({std::string(), std::string()})).ByteSizeLong(), 0u);
    // The length byte 0x10 claims 16 bytes, but only the five of "short" follow. The explicit size
    // of 7 covers the two leading bytes and the word.
    x::api::UpdateSubscriptionResponse reply;
    // A length-delimited field that claims more bytes than follow.
    EXPECT_FALSE(parseMessage(byteBufferOf({std::string("\x32\x10short", 7)}), reply));
}

// Tag and port both carry the entry's index, so a kept entry shows its place: the third is n2 on
// port 1002.
x::api::DownloadRequest downloadThrough(int nodes) {
    x::api::DownloadRequest request;
    request.set_url("http://127.0.0.1:1/geosite.dat");
    for (int i = 0; i < nodes; ++i) {
        auto* node = request.add_handlers()->mutable_outbound();
        node->set_tag("n" + std::to_string(i));
        node->set_port(static_cast<std::uint32_t>(1000 + i));
    }
    request.set_dest("/tmp/geosite.dat");
    return request;
}

std::vector<std::string> tagsOf(const x::api::DownloadRequest& request) {
    std::vector<std::string> tags;
    for (const auto& handler : request.handlers()) tags.push_back(handler.outbound().tag());
    return tags;
}

// Fewer, as many and more entries than kept, the other fields before and after them.
TEST(WireBytesTest, OnlyTheFirstEntriesAreParsedAndAllAreCounted) {
    struct Case {
        int nodes;
        int kept;
        std::vector<std::string> tags;
    };
    // The case of 5 entries with none kept shows that counting does not depend on keeping.
    for (const Case& c : {Case{0, 3, {}}, Case{2, 3, {"n0", "n1"}}, Case{3, 3, {"n0", "n1", "n2"}},
                          Case{2000, 3, {"n0", "n1", "n2"}}, Case{5, 0, {}}}) {
        SCOPED_TRACE(c.nodes);
        const x::api::DownloadRequest sent = downloadThrough(c.nodes);
        x::api::DownloadRequest request;
        const std::optional<int> count = parseFirstEntries(byteBufferOf({sent.SerializeAsString()}), request,
                                                           x::api::DownloadRequest::kHandlersFieldNumber, c.kept);
        // The count is of the entries sent, not of those kept: 2000 where only three are parsed.
        EXPECT_EQ(count, c.nodes);
        EXPECT_EQ(request.url(), sent.url());
        EXPECT_EQ(request.dest(), sent.dest());
        EXPECT_EQ(tagsOf(request), c.tags);
        // handlers(0) may not be called on an empty field.
        if (!c.tags.empty()) {
            EXPECT_EQ(request.handlers(0).outbound().port(), 1000u);
        }
    }
}

TEST(WireBytesTest, FirstEntriesOfUnreadableBytesAreNothing) {
    x::api::DownloadRequest request;
    const std::string whole = downloadThrough(4).SerializeAsString();
    // Every field set in the request is length-delimited, so losing three bytes leaves the last
    // one shorter than its length says. The byte 0x0c is an end-group tag with no group open.
    for (const std::string& bytes : {whole.substr(0, whole.size() - 3), std::string("\x32\x10short", 7),
                                     std::string("\x0c", 1)}) {
        // Unreadable bytes give nullopt, distinct from the 0 of a readable message without
        // entries.
        EXPECT_EQ(parseFirstEntries(byteBufferOf({bytes}), request, x::api::DownloadRequest::kHandlersFieldNumber, 2),
                  std::nullopt);
    }
}

} // namespace
} // namespace devcore::tests
