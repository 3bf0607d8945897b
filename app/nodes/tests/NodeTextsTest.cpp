/*
 * Checks the texts a node list shows for stored outbound handlers: protocol, transport summary,
 * address, SNI, display name and view name. Small helpers shape an outbound configuration and,
 * where a stored row is needed, wrap it with nodeRow or chainRow before it goes to the text
 * functions. The table-driven suites pair such an input with the exact expected string, so a
 * change of wording or separator fails here. The later tests build rows with makeNodeRow and check
 * that validity is judged apart from whether the protocol is known.
 */
#include "DisplayFixtures.h"
#include "NodeListState.h"
#include "NodeRow.h"
#include "NodeTexts.h"
#include "SelectorNames.h"

#include "AnyPacking.h"

#include "x/proxy/proxy.pb.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace nodes::testing {
namespace {

// Derives the URL from the message's own descriptor, so the cases for known protocols follow a
// renamed message, while the foreign and malformed URLs below are spelled out by hand.
std::string typeUrlFor(const google::protobuf::Message& message) {
    return core_api::typeUrlOf(*message.GetDescriptor());
}

struct ProtocolNameCase {
    const char* name;
    std::string typeUrl;
    QString expected;
    // GoogleTest finds this by argument-dependent lookup. Without it, a failing parameter would be
    // printed as raw bytes instead of the case name.
    friend void PrintTo(const ProtocolNameCase& value, std::ostream* out) { *out << value.name; }
};

class ProtocolNameOf : public ::testing::TestWithParam<ProtocolNameCase> {};

TEST_P(ProtocolNameOf, NamesTheSixAndShowsAnyOtherAsUnknown) {
    EXPECT_EQ(protocolNameOf(GetParam().typeUrl), GetParam().expected);
}

// The case names become test name suffixes, so they must be unique within the suite and use just
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    All, ProtocolNameOf,
    ::testing::Values(
        ProtocolNameCase{"shadowsocks", typeUrlFor(x::proxy::ShadowsocksClientConfig()), "Shadowsocks"},
        ProtocolNameCase{"vmess", typeUrlFor(x::proxy::VmessClientConfig()), "VMess"},
        ProtocolNameCase{"trojan", typeUrlFor(x::proxy::TrojanClientConfig()), "Trojan"},
        ProtocolNameCase{"socks", typeUrlFor(x::proxy::SocksClientConfig()), "Socks"},
        ProtocolNameCase{"vlessNode", typeUrlFor(x::proxy::VlessClientConfig()), "VLESS"},
        ProtocolNameCase{"hysteria2", typeUrlFor(x::proxy::Hysteria2ClientConfig()), "Hysteria2"},
        ProtocolNameCase{"direct_is_no_node", typeUrlFor(x::proxy::FreedomConfig()), "Unknown x.proxy.FreedomConfig"},
        ProtocolNameCase{"foreign_type", "type.googleapis.com/x.proxy.WireguardClientConfig",
                         "Unknown x.proxy.WireguardClientConfig"},
        ProtocolNameCase{"known_name_other_prefix", "example.com/x.proxy.VlessClientConfig",
                         "Unknown x.proxy.VlessClientConfig"},
        ProtocolNameCase{"no_slash", "x.proxy.Other", "Unknown x.proxy.Other"},
        ProtocolNameCase{"ends_in_slash", "type.googleapis.com/", "Unknown"},
        ProtocolNameCase{"empty", "", "Unknown"}),
    [](const auto& info) { return std::string(info.param.name); });

struct SummaryCase {
    const char* name;
    // Edits the prepared VLESS node in place. std::function lets a case hold either a lambda or
    // the result of packsProtocol.
    std::function<void(x::OutboundHandlerConfig&)> shape;
    QString expected;
    friend void PrintTo(const SummaryCase& value, std::ostream* out) { *out << value.name; }
};

class TransportSummary : public ::testing::TestWithParam<SummaryCase> {};

// The node starts as VLESS with no transport set here, so a case that leaves the protocol alone
// expects a text starting with "VLESS".
TEST_P(TransportSummary, ProtocolThenTransportThenSecurity) {
    x::OutboundHandlerConfig node = outbound(x::proxy::VlessClientConfig(), "n", "example.com");
    GetParam().shape(node);
    EXPECT_EQ(transportSummary(node), GetParam().expected);
}

// Returns the edit instead of applying it, so it can serve directly as a case's shape or be called
// inside a larger lambda. It replaces the packed protocol with a default message and leaves the
// transport untouched.
template <typename Protocol>
std::function<void(x::OutboundHandlerConfig&)> packsProtocol() {
    return [](x::OutboundHandlerConfig& n) { *n.mutable_protocol() = core_api::pack(Protocol()); };
}

INSTANTIATE_TEST_SUITE_P(
    All, TransportSummary,
    ::testing::Values(
        SummaryCase{"vless_tcp_reality",
                    [](auto& n) {
                        // TCP adds no part of its own: the expected text is "VLESS/Reality", with
                        // nothing between protocol and security.
                        n.mutable_transport()->mutable_tcp();
                        n.mutable_transport()->mutable_reality()->set_servername("r.example.com");
                    },
                    "VLESS/Reality"},
        SummaryCase{"vmess_ws_tls",
                    [](auto& n) {
                        packsProtocol<x::proxy::VmessClientConfig>()(n);
                        // Calling the mutable accessor is enough to mark the submessage as
                        // present, even though no field in it is set. The summary depends on that
                        // presence.
                        n.mutable_transport()->mutable_websocket();
                        n.mutable_transport()->mutable_tls();
                    },
                    "VMess/WS/TLS"},
        SummaryCase{"no_transport", packsProtocol<x::proxy::ShadowsocksClientConfig>(), "Shadowsocks"},
        SummaryCase{"grpc", [](auto& n) { n.mutable_transport()->mutable_grpc(); }, "VLESS/GRPC"},
        SummaryCase{"http", [](auto& n) { n.mutable_transport()->mutable_http(); }, "VLESS/HTTP"},
        SummaryCase{"quic", [](auto& n) { n.mutable_transport()->mutable_quic(); }, "VLESS/QUIC"},
        SummaryCase{"kcp", [](auto& n) { n.mutable_transport()->mutable_kcp(); }, "VLESS/KCP"},
        SummaryCase{"splithttp", [](auto& n) { n.mutable_transport()->mutable_splithttp(); }, "VLESS/XHTTP"},
        SummaryCase{"httpupgrade", [](auto& n) { n.mutable_transport()->mutable_httpupgrade(); },
                    "VLESS/HTTPUPGRADE"},
        SummaryCase{"hysteria2_tls",
                    [](auto& n) {
                        packsProtocol<x::proxy::Hysteria2ClientConfig>()(n);
                        n.mutable_transport()->mutable_tls();
                    },
                    "Hysteria2/TLS"},
        SummaryCase{"foreign_protocol_keeps_its_transport",
                    [](auto& n) {
                        // Changes the type URL alone and leaves the packed VLESS bytes, so the
                        // name must come from the URL. An unknown protocol must not hide the
                        // transport part.
                        n.mutable_protocol()->set_type_url("type.googleapis.com/foo.Bar");
                        n.mutable_transport()->mutable_websocket();
                    },
                    "Unknown foo.Bar/WS"}),
    [](const auto& info) { return std::string(info.param.name); });

// Equal ends describe a single port: 1000 to 1000 is expected to read "1000", while 2000 to 3000
// reads "2000-3000".
x::common::net::PortRange portRangeOf(std::uint32_t from, std::uint32_t to) {
    x::common::net::PortRange range;
    range.set_from(from);
    range.set_to(to);
    return range;
}

// Pass port 0 for a node without a port; its address text is then the bare host.
x::OutboundHandlerConfig vlessNode(const std::string& tag, const std::string& address, std::uint32_t port = 443) {
    return outbound(x::proxy::VlessClientConfig(), tag, address, port);
}

struct RowTextsCase {
    const char* name;
    db::OutboundHandler row;
    QString address;
    QString protocol;
    QString sni;
    friend void PrintTo(const RowTextsCase& value, std::ostream* out) { *out << value.name; }
};

class RowTexts : public ::testing::TestWithParam<RowTextsCase> {};

TEST_P(RowTexts, AddressProtocolAndSniCells) {
    const auto& c = GetParam();
    EXPECT_EQ(nodeAddressText(c.row), c.address);
    EXPECT_EQ(nodeProtocolText(c.row), c.protocol);
    EXPECT_EQ(nodeSniText(c.row), c.sni);
}

// A tag of blanks counts as no tag, so the third node falls back to its address. IPv6 addresses
// are bracketed to keep the port's colon distinct from those of the address.
TEST(NodeDisplayName, TheTagElseTheAddressAndPort) {
    EXPECT_EQ(nodeDisplayName(nodeRow(1, vlessNode("Tokyo", "example.com"))), QStringLiteral("Tokyo"));
    EXPECT_EQ(nodeDisplayName(nodeRow(1, vlessNode("", "example.com"))), QStringLiteral("example.com:443"));
    EXPECT_EQ(nodeDisplayName(nodeRow(1, vlessNode("  ", "2001:db8::1", 8443))), QStringLiteral("[2001:db8::1]:8443"));
}

// Sets WebSocket as well as TLS, which is why the protocol cell for this row reads "VLESS/WS/TLS".
db::OutboundHandler tlsNodeRow(x::OutboundHandlerConfig node, const std::string& serverName) {
    node.mutable_transport()->mutable_websocket();
    node.mutable_transport()->mutable_tls()->set_servername(serverName);
    return nodeRow(1, std::move(node));
}

// Stores a server name under Reality, which the SNI cell is expected to leave empty, unlike the
// name set under TLS.
db::OutboundHandler realityNodeRow(x::OutboundHandlerConfig node, const std::string& serverName) {
    node.mutable_transport()->mutable_reality()->set_servername(serverName);
    return nodeRow(1, std::move(node));
}

// Adds ranges while the node keeps its single port, 443 by default. The expected texts list the
// ranges alone, so ranges take precedence.
db::OutboundHandler portsNodeRow(x::OutboundHandlerConfig node, std::vector<x::common::net::PortRange> ranges) {
    for (const auto& range : ranges) *node.add_ports() = range;
    return nodeRow(1, std::move(node));
}

// A chain joins its hosts with arrows and drops ports, even the 8443 of its second node. A node
// used twice appears twice, since hops are not merged. A default row has no configuration to read
// and gives three empty cells.
INSTANTIATE_TEST_SUITE_P(
    All, RowTexts,
    ::testing::Values(
        RowTextsCase{"single_port", nodeRow(1, vlessNode("a", "example.com")), "example.com:443", "VLESS", ""},
        RowTextsCase{"port_range_over_port", portsNodeRow(vlessNode("a", "example.com"), {portRangeOf(20000, 30000)}),
                     "example.com:20000-30000", "VLESS", ""},
        RowTextsCase{"port_list",
                     portsNodeRow(vlessNode("a", "h.example"), {portRangeOf(1000, 1000), portRangeOf(2000, 3000)}),
                     "h.example:1000,2000-3000", "VLESS", ""},
        RowTextsCase{"no_port", nodeRow(1, vlessNode("a", "example.com", 0)), "example.com", "VLESS", ""},
        RowTextsCase{"ipv6_bracketed", nodeRow(1, vlessNode("a", "2001:db8::1")), "[2001:db8::1]:443", "VLESS", ""},
        RowTextsCase{"tls_server_name", tlsNodeRow(vlessNode("a", "1.2.3.4"), "cdn.example.com"), "1.2.3.4:443",
                     "VLESS/WS/TLS", "cdn.example.com"},
        RowTextsCase{"reality_name_not_shown", realityNodeRow(vlessNode("a", "1.2.3.4"), "r.example.com"),
                     "1.2.3.4:443", "VLESS/Reality", ""},
        RowTextsCase{"chain_of_three",
                     chainRow(1, "c",
                              {vlessNode("a", "a.example"), vlessNode("b", "b.example", 8443),
                               vlessNode("c", "c.example")}),
                     "a.example→b.example→c.example", "VLESS→VLESS→VLESS", ""},
        RowTextsCase{"chain_with_a_node_twice",
                     chainRow(1, "c",
                              {vlessNode("a", "a.example"), outbound(x::proxy::TrojanClientConfig(), "b", "b.example"),
                               vlessNode("a", "a.example")}),
                     "a.example→b.example→a.example", "VLESS→Trojan→VLESS", ""},
        RowTextsCase{"unreadable_configuration", db::OutboundHandler{}, "", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A corrupt blob is read as an empty configuration; a node of a protocol we do not know still
// reads. Neither may stop the rows around them from being made.
TEST(NodeTexts, UnreadableAndForeignRowsMakeRowsBesideGoodOnes) {
    x::OutboundHandlerConfig foreign = vlessNode("f", "f.example");
    foreign.mutable_protocol()->set_type_url("type.googleapis.com/x.proxy.WireguardClientConfig");
    // Has an id but no configuration, and sits between two readable rows so that a failure to
    // build it would also show in its neighbours.
    db::OutboundHandler unreadable;
    unreadable.id = 2;
    const std::vector<db::OutboundHandler> handlers{nodeRow(1, vlessNode("a", "a.example")), unreadable,
                                                    nodeRow(3, foreign)};
    NodeRows rows;
    for (const auto& handler : handlers) rows.push_back(makeNodeRow(handler));

    // Asserts rather than expects, because the indexing below would run past the end if a row were
    // missing.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0]->protocolText, "VLESS");
    EXPECT_FALSE(isInvalidNode(rows[0]->handler));
    EXPECT_EQ(rows[1]->protocolText, "");
    EXPECT_TRUE(isInvalidNode(rows[1]->handler));
    EXPECT_EQ(rows[2]->protocolText, "Unknown x.proxy.WireguardClientConfig");
    // An unknown protocol is still a valid node; only its label differs. Compare the unreadable
    // row, which has an empty label and is invalid.
    EXPECT_FALSE(isInvalidNode(rows[2]->handler));
    EXPECT_TRUE(isInvalidNode(db::OutboundHandler{}));
    // A chain without members still counts as valid, so an empty chain must not be confused with
    // an unreadable configuration.
    EXPECT_FALSE(isInvalidNode(chainRow(4, "c", {})));
}

// Matching is case-sensitive: "default" is translated, but "Default" passes through unchanged even
// in Chinese, as do custom names and the empty string.
TEST(SelectorDisplayName, BuiltInNamesInBothLanguagesOthersUnchanged) {
    struct Case {
        QString name;
        QString zh;
        QString en;
    };
    const Case cases[] = {
        {"default", "默认", "Default"}, {"free", "免费", "Free"},   {"all", "全部", "All"},
        {"Default", "Default", "Default"}, {"香港", "香港", "香港"}, {"", "", ""},
    };
    for (const Case& c : cases) {
        // Adds the selector name to failure messages, which would otherwise not tell which loop
        // pass failed.
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(selectorDisplayName(c.name, settings::Language::zh), c.zh);
        EXPECT_EQ(selectorDisplayName(c.name, settings::Language::en), c.en);
    }
}

// The view name is the raw key "all", not the translated label that selectorDisplayName gives. The
// subscription's id and name differ in their numbers, so showing the id by mistake would fail.
TEST(NodeViewName, AllGroupOrSubscriptionName) {
    db::Subscription subscription;
    subscription.id = 4;
    subscription.name = "Sub 1";
    EXPECT_EQ(nodeViewName(db::AllNodesSource{}), "all");
    EXPECT_EQ(nodeViewName(db::OutboundHandlerGroup{"default"}), "default");
    EXPECT_EQ(nodeViewName(db::SubscriptionInfo(subscription)), "Sub 1");
}

} // namespace
} // namespace nodes::testing
