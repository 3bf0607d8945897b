/*
 * Checks when two messages count as equal and that equal ones share a hash and, for maps, the same
 * stored bytes. Equality goes by type and content, including unknown fields, set but empty
 * submessages and list order, and not by how a message was built or encoded.
 */
#include "MessageBytes.h"

#include "MessageParsing.h"

#include "x/handler.pb.h"
#include "x/router.pb.h"
#include "x/transport/protocols/splithttp/splithttp.pb.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Equality is tried in both directions. Hashes are compared only for equal messages, since
// different ones may collide.
void expectEqualAndHashAlike(const google::protobuf::Message& a, const google::protobuf::Message& b) {
    EXPECT_TRUE(core_api::messagesEqual(a, b));
    EXPECT_TRUE(core_api::messagesEqual(b, a));
    EXPECT_EQ(core_api::messageHash(a), core_api::messageHash(b));
}

TEST(MessageEquality, EqualValuesCompareEqualHoweverTheyWereMade) {
    // A list that was only looked at is still unset.
    x::OutboundHandlerConfig looked;
    static_cast<void>(looked.mutable_ports());
    expectEqualAndHashAlike(looked, x::OutboundHandlerConfig());

    // Map order does not matter, in equality or in the stored bytes.
    x::transport::protocols::splithttp::SplitHttpConfig ab;
    x::transport::protocols::splithttp::SplitHttpConfig ba;
    // The same 20 entries are inserted in opposite orders.
    for (int i = 0; i < 20; ++i) (*ab.mutable_headers())["h" + std::to_string(i)] = "v";
    for (int i = 19; i >= 0; --i) (*ba.mutable_headers())["h" + std::to_string(i)] = "v";
    expectEqualAndHashAlike(ab, ba);
    EXPECT_EQ(core_api::toBytes(ab), core_api::toBytes(ba));

    // Packed and unpacked input.
    const auto packed = core_api::parse<x::RuleConfig>("\x82\x01\x02\x02\x03");
    // Field 16 twice: the key 82 01 is 16 * 8 + 2, one packed block of two bytes, while 80 01 is
    // 16 * 8 + 0, repeated before each value. Both hold 2 and 3.
    const auto unpacked = core_api::parse<x::RuleConfig>("\x80\x01\x02\x80\x01\x03");
    expectEqualAndHashAlike(packed, unpacked);
}

TEST(MessageEquality, DifferentValuesOrTypesCompareUnequal) {
    x::OutboundHandlerConfig withEmptyTransport;
    // Merely asking for the mutable submessage marks it as set, unlike the list above.
    withEmptyTransport.mutable_transport();
    EXPECT_FALSE(core_api::messagesEqual(withEmptyTransport, x::OutboundHandlerConfig()));

    // Both encode to nothing, but they are different types.
    EXPECT_FALSE(core_api::messagesEqual(x::HandlerConfig(), x::ChainHandlerConfig()));

    // Unknown fields count.
    const auto withUnknown = core_api::parse<x::OutboundHandlerConfig>("\x0a\x01" "a" "\xf8\x07\x01");
    // The other message adds F8 07 01, which is field 127 with varint 1.
    const auto plain = core_api::parse<x::OutboundHandlerConfig>("\x0a\x01" "a");
    EXPECT_FALSE(core_api::messagesEqual(withUnknown, plain));

    // List order counts.
    x::RuleConfig tcpUdp;
    tcpUdp.add_networks(x::TCP);
    tcpUdp.add_networks(x::UDP);
    x::RuleConfig udpTcp;
    udpTcp.add_networks(x::UDP);
    udpTcp.add_networks(x::TCP);
    EXPECT_FALSE(core_api::messagesEqual(tcpUdp, udpTcp));
}

} // namespace
