// Encodings the core relies on, and the schema decisions that show only on the wire.

#include "AnyPacking.h"
#include "CaseNames.h"
#include "EnumNumbers.h"
#include "MessageBytes.h"
#include "MessageParsing.h"

#include "x/config.pb.h"
#include "x/handler.pb.h"
#include "x/proxy/proxy.pb.h"
#include "x/router.pb.h"
#include "x/transport/security/reality/reality.pb.h"
#include "x/userlogger/userlogger.pb.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Takes the values in braces, so zero bytes need no explicit length.
std::string bytes(std::initializer_list<unsigned char> values) { return std::string(values.begin(), values.end()); }

TEST(WireFormat, ByteVectors) {
    x::SubscriptionConfig subscription;
    subscription.set_interval(300);
    subscription.set_periodicupdate(true);
    // B0 01 is tag 176, which is field 22 times 8 plus wire type 0; AC 02 is 300, as 0x2C + 2 *
    // 128. B8 01 is field 23.
    EXPECT_EQ(core_api::toBytes(subscription), bytes({0xB0, 0x01, 0xAC, 0x02, 0xB8, 0x01, 0x01}));

    x::RuleConfig rule;
    rule.add_networks(x::TCP);
    rule.add_networks(x::UDP);
    // 82 01 is field 16 with wire type 2: one packed record of two bytes.
    EXPECT_EQ(core_api::toBytes(rule), bytes({0x82, 0x01, 0x02, 0x02, 0x03}));

    x::DnsRuleConfig dnsRule;
    dnsRule.add_includedtypes(x::DnsType_A);
    dnsRule.add_includedtypes(x::DnsType_AAAA);
    // DnsType_A is 0 and is still written, because list elements have no default to leave out. The
    // next check reads the same list unpacked, one 60 tag per element, which a parser must accept
    // as well.
    EXPECT_EQ(core_api::toBytes(dnsRule), bytes({0x62, 0x02, 0x00, 0x01}));
    EXPECT_TRUE(core_api::messagesEqual(core_api::parse<x::DnsRuleConfig>(bytes({0x60, 0x00, 0x60, 0x01})), dnsRule));

    x::SelectorConfig::Filter all;
    all.set_all(true);
    // 40 is field 8, and 38 below is field 7; swapping the two numbers would turn one choice into
    // the other without a parse error.
    EXPECT_EQ(core_api::toBytes(all), bytes({0x40, 0x01}));
    x::SelectorConfig::Filter selected;
    selected.set_selected(true);
    EXPECT_EQ(core_api::toBytes(selected), bytes({0x38, 0x01}));

    // A block rule: neither target is written.
    x::RuleConfig block;
    block.set_matchall(true);
    EXPECT_EQ(core_api::toBytes(block), bytes({0xB8, 0x01, 0x01}));
}

TEST(WireFormat, ListsOfBytesAreRecordsAndNumericListsArePacked) {
    x::transport::security::reality::RealityConfig reality;
    reality.add_spidery(1);
    reality.add_spidery(2);
    reality.add_shortids("a");
    reality.add_shortids("b");
    // Fields are written by number, not in the order they were set: shortids is field 10 and comes
    // before spidery, field 26. Length-delimited values can't be packed, so each short id has its
    // own tag and length.
    EXPECT_EQ(core_api::toBytes(reality), bytes({0x52, 0x01, 'a', 0x52, 0x01, 'b', 0xD2, 0x01, 0x02, 0x01, 0x02}));
    // Here spidery comes as single varints under tag D0 01 and must give the same message.
    const auto unpacked = core_api::parse<x::transport::security::reality::RealityConfig>(
        bytes({0x52, 0x01, 'a', 0x52, 0x01, 'b', 0xD0, 0x01, 0x01, 0xD0, 0x01, 0x02}));
    EXPECT_TRUE(core_api::messagesEqual(unpacked, reality));
}

TEST(WireFormat, UnsetSectionsAreAbsentAndSetEmptyOnesAreRecords) {
    x::YxConfig config;
    config.mutable_sysproxy();
    // A message field has presence: touching it through mutable_sysproxy writes field 18 with
    // length 0.
    EXPECT_EQ(core_api::toBytes(config), bytes({0x92, 0x01, 0x00}));
    EXPECT_FALSE(config.has_tun());
}

TEST(WireFormat, OneofMembersReplaceEachOther) {
    x::HandlerConfig handler;
    handler.mutable_outbound()->set_tag("1");
    // Creating chain drops outbound together with its tag.
    handler.mutable_chain();
    EXPECT_FALSE(handler.has_outbound());
    EXPECT_EQ(core_api::toBytes(handler), bytes({0x12, 0x00}));

    // On the wire the last member wins, whatever its field number.
    EXPECT_TRUE(core_api::parse<x::HandlerConfig>(bytes({0x0A, 0x00, 0x12, 0x00})).has_chain());
    EXPECT_TRUE(core_api::parse<x::HandlerConfig>(bytes({0x12, 0x00, 0x0A, 0x00})).has_outbound());

    // protocol and security are separate oneofs, so changing one must leave the other alone.
    x::TransportConfig transport;
    EXPECT_EQ(core_api::caseName(transport.protocol_case()), "TransportConfig_Protocol.notSet");
    EXPECT_EQ(core_api::caseName(transport.security_case()), "TransportConfig_Security.notSet");
    transport.mutable_websocket();
    transport.mutable_tls();
    EXPECT_EQ(core_api::caseName(transport.protocol_case()), "TransportConfig_Protocol.websocket");
    transport.mutable_grpc();
    EXPECT_EQ(core_api::caseName(transport.protocol_case()), "TransportConfig_Protocol.grpc");
    EXPECT_FALSE(transport.has_websocket());
    EXPECT_EQ(core_api::caseName(transport.security_case()), "TransportConfig_Security.tls");
    transport.mutable_reality();
    EXPECT_EQ(core_api::caseName(transport.security_case()), "TransportConfig_Security.reality");

    x::transport::protocols::splithttp::DownConfig down;
    EXPECT_EQ(core_api::caseName(down.security_case()), "DownConfig_Security.notSet");
    down.mutable_tls();
    EXPECT_EQ(core_api::caseName(down.security_case()), "DownConfig_Security.tls");

    x::userlogger::UserLogMessage log;
    EXPECT_EQ(core_api::caseName(log.message_case()), "UserLogMessage_Message.notSet");
    log.mutable_sessionerror();
    EXPECT_EQ(core_api::caseName(log.message_case()), "UserLogMessage_Message.sessionError");
}

TEST(WireFormat, UnknownEnumNumbersAreKeptAndReadAsUnrecognised) {
    // The result must tell 0, a real value here, from an unrecognised number; 1 is a gap between 0
    // and 2.
    EXPECT_FALSE(core_api::fromNumber<x::Network>(-1));
    EXPECT_FALSE(core_api::fromNumber<x::Network>(1));
    EXPECT_FALSE(core_api::fromNumber<x::Network>(5));
    EXPECT_EQ(core_api::fromNumber<x::Network>(4), x::UNIX);
    EXPECT_EQ(core_api::fromNumber<x::Network>(0), x::Unknown);

    // Values 2, 1 and 7 in field 16. Proto3 enums are open, so parsing keeps 1 and 7 and encoding
    // gives the same bytes.
    const std::string networks = bytes({0x82, 0x01, 0x03, 0x02, 0x01, 0x07});
    const auto rule = core_api::parse<x::RuleConfig>(networks);
    EXPECT_EQ(core_api::toBytes(rule), networks);
    ASSERT_EQ(rule.networks_size(), 3);
    EXPECT_FALSE(core_api::fromNumber<x::Network>(rule.networks(1)));

    const std::string cipher = bytes({0x08, 0x09});
    const auto shadowsocks = core_api::parse<x::proxy::ShadowsocksClientConfig>(cipher);
    EXPECT_EQ(core_api::toBytes(shadowsocks), cipher);
    EXPECT_FALSE(core_api::fromNumber<x::proxy::ShadowsocksClientConfig::CipherType>(shadowsocks.ciphertype()));
}

TEST(WireFormat, UnknownFieldsAreWrittenBackAfterTheKnownOnes) {
    // 48 is field 9, unknown to UserConfig. It comes first in the input and last in the output, so
    // the bytes are not reproduced in input order.
    const auto user = core_api::parse<x::UserConfig>(bytes({0x48, 0x05, 0x0A, 0x01, 'a'}));
    EXPECT_EQ(user.id(), "a");
    EXPECT_EQ(core_api::toBytes(user), bytes({0x0A, 0x01, 'a', 0x48, 0x05}));
}

TEST(WireFormat, MapEntryWithAnExistingKeyReplacesIt) {
    x::PolicyConfig policy;
    (*policy.mutable_userpolicymap())[1].set_buffersize(10);
    (*policy.mutable_userpolicymap())[2].set_buffersize(20);
    // Two entries of field 11, each {key, value}.
    EXPECT_EQ(core_api::toBytes(policy), bytes({0x5A, 0x06, 0x08, 0x01, 0x12, 0x02, 0x08, 0x0A,
                                                0x5A, 0x06, 0x08, 0x02, 0x12, 0x02, 0x08, 0x14}));
    // Both entries have key 1; the later value, 1E or 30, replaces the first, 0A or 10.
    const auto parsed = core_api::parse<x::PolicyConfig>(bytes({0x5A, 0x06, 0x08, 0x01, 0x12, 0x02, 0x08, 0x0A,
                                                                0x5A, 0x06, 0x08, 0x01, 0x12, 0x02, 0x08, 0x1E}));
    ASSERT_EQ(parsed.userpolicymap_size(), 1);
    EXPECT_EQ(parsed.userpolicymap().at(1).buffersize(), 30);
}

TEST(WireFormat, SharedInboundCarriesTwoPackedServers) {
    x::ProxyInboundConfig inbound;
    *inbound.add_protocols() = core_api::pack(x::proxy::SocksServerConfig());
    *inbound.add_protocols() = core_api::pack(x::proxy::HttpServerConfig());
    // Default servers encode to no bytes at all, so the type URL alone tells the two apart.
    const auto parsed = core_api::parse<x::ProxyInboundConfig>(core_api::toBytes(inbound));
    ASSERT_EQ(parsed.protocols_size(), 2);
    EXPECT_FALSE(parsed.has_protocol());
    EXPECT_EQ(parsed.protocols(1).type_url(), "type.googleapis.com/x.proxy.HttpServerConfig");
    EXPECT_TRUE(parsed.protocols(1).value().empty());
}

} // namespace
