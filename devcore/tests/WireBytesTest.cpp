#include "WireBytes.h"

#include "x/api/api.pb.h"

#include <gmock/gmock.h>
#include <grpcpp/support/byte_buffer.h>

#include <string>
#include <vector>

namespace devcore::tests {
namespace {

using ::testing::ElementsAreArray;

// Lengths across the one- and two-byte varint edge, an empty line and non-ASCII text.
const std::vector<std::string> kLines = {"", "a", std::string(127, 'x'), std::string(128, 'y'),
                                         std::string(300, 'z'), "节点 ü \xF0\x9F\x87\xA9\xF0\x9F\x87\xAA"};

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
    EncodedStrings failed(x::api::UpdateSubscriptionResponse::kFailedNodesFieldNumber);
    for (const std::string& line : kLines) failed.add(line);
    EXPECT_EQ(failed.count(), static_cast<int>(kLines.size()));

    const x::api::UpdateSubscriptionResponse reply = parsed(byteBufferOf({counts.SerializeAsString(), failed.take()}));

    EXPECT_EQ(reply.success(), 2);
    EXPECT_EQ(reply.successnodes(), 35);
    EXPECT_EQ(reply.errorreasons().at("http://a"), "HTTP 404");
    EXPECT_THAT(reply.failednodes(), ElementsAreArray(kLines));
    EXPECT_EQ(failed.count(), 0);
    EXPECT_TRUE(failed.take().empty());
}

TEST(EncodedStringsTest, EntriesAfterAMarkAreDroppedAndThoseBeforeStay) {
    EncodedStrings failed(x::api::UpdateSubscriptionResponse::kFailedNodesFieldNumber);
    failed.add("first");
    const EncodedStrings::Mark mark = failed.mark();
    failed.add("second");
    failed.add(std::string(200, 's'));
    failed.dropAfter(mark);
    failed.add("third");

    EXPECT_EQ(failed.count(), 2);
    EXPECT_THAT(parsed(byteBufferOf({failed.take()})).failednodes(), ElementsAreArray({"first", "third"}));
}

TEST(WireBytesTest, AnEmptyMessageAndUnreadableBytes) {
    EXPECT_EQ(parsed(byteBufferOf({std::string(), std::string()})).ByteSizeLong(), 0u);
    x::api::UpdateSubscriptionResponse reply;
    // A length-delimited field that claims more bytes than follow.
    EXPECT_FALSE(parseMessage(byteBufferOf({std::string("\x32\x10short", 7)}), reply));
}

} // namespace
} // namespace devcore::tests
