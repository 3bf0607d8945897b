/*
 * Checks what the outbound form does around its protocol parts: name, address, ports, switching
 * protocols, and opening or refusing stored nodes. The port and name cases start from a VMess form
 * filled so that it passes, then change the fields under test. The other tests create or open a
 * form, call validate before they build, and read the result of buildOutboundConfig, unpacking the
 * protocol where its contents matter.
 */
#include "FormFixtures.h"
#include "OutboundForm.h"
#include "ProtocolForm.h"
#include "WebsocketTransportForm.h"

#include "AnyPacking.h"
#include "TestSupport.h"

#include "x/handler.pb.h"

#include <google/protobuf/any.pb.h>

#include <utility>
#include <vector>

namespace nodes::testing {
namespace {

using Ranges = std::vector<std::pair<quint32, quint32>>;

// Keeps the ranges in message order, so a comparison also catches ports that were swapped or
// merged.
Ranges portsOf(const x::OutboundHandlerConfig& node) {
    Ranges ranges;
    for (const auto& range : node.ports()) ranges.emplace_back(range.from(), range.to());
    return ranges;
}

// A new VMess node whose other fields pass.
void fillValidVmess(OutboundForm& form) {
    // These are the three fields a new VMess node lacks. The alter id needs no text here because
    // it starts as "0".
    form.setAddress(QStringLiteral("example.com"));
    form.setPort(QStringLiteral("443"));
    form.vmess().setUuid(QString::fromLatin1(kUuid));
}

// ranges lists the expected from and to pairs and is compared only when message is empty.
struct PortCase {
    const char* name;
    QString text;
    QString message;   // empty: accepted
    Ranges ranges;

    friend void PrintTo(const PortCase& value, std::ostream* out) { *out << value.name; }
};

class PortField : public ::testing::TestWithParam<PortCase> {};

TEST_P(PortField, AcceptsExactlyTheListsOfRealPorts) {
    OutboundForm form;
    fillValidVmess(form);
    form.setPort(GetParam().text);
    const auto messages = messagesOf(form.validate(english()));
    // value gives an empty string for a field without an error, so this one line covers accepted
    // and refused text alike.
    EXPECT_EQ(messages.value(QStringLiteral("port")), GetParam().message);
    if (GetParam().message.isEmpty()) {
        const auto node = form.buildOutboundConfig();
        EXPECT_EQ(portsOf(node), GetParam().ranges);
        // The ports go to the repeated ranges, and the single port field stays 0 even when one
        // number was typed.
        EXPECT_EQ(node.port(), 0u);
    }
}

// A lone port becomes a range with equal ends, so "1000-2000,3000" gives 1000 to 2000 and 3000 to
// 3000. 1 and 65535 are the accepted limits. 4294967296 is 2^32, which would wrap to 0 in 32 bits,
// yet it has to be refused as the number it is. One bad entry refuses the whole list, as in
// "443,abc".
INSTANTIATE_TEST_SUITE_P(
    All, PortField,
    ::testing::Values(PortCase{"single", "443", "", {{443, 443}}},
                      PortCase{"range_and_port", "1000-2000,3000", "", {{1000, 2000}, {3000, 3000}}},
                      PortCase{"spaces", "80, 443", "", {{80, 80}, {443, 443}}},
                      PortCase{"bounds", "1-65535", "", {{1, 65535}}},
                      PortCase{"empty", "", "Port cannot be empty", {}},
                      PortCase{"negative", "-5", "Invalid port", {}},
                      PortCase{"zero", "0", "Invalid port", {}},
                      PortCase{"above_16_bits", "65536", "Invalid port", {}},
                      PortCase{"five_digits", "99999", "Invalid port", {}},
                      PortCase{"above_32_bits", "4294967296", "Invalid port", {}},
                      PortCase{"reversed_range", "2000-1000", "Invalid port", {}},
                      PortCase{"word_in_list", "443,abc", "Invalid port", {}},
                      PortCase{"trailing_comma", "443,", "Invalid port", {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct NameAddressCase {
    const char* name;
    QString nodeName;
    QString address;
    QMap<QString, QString> messages;

    friend void PrintTo(const NameAddressCase& value, std::ostream* out) { *out << value.name; }
};

class NameAndAddress : public ::testing::TestWithParam<NameAddressCase> {};

TEST_P(NameAndAddress, RefuseTheReservedNamesAndAnEmptyAddress) {
    OutboundForm form;
    fillValidVmess(form);
    form.setName(GetParam().nodeName);
    form.setAddress(GetParam().address);
    // The whole map is compared, so an empty one in the case means that no field may report an
    // error.
    EXPECT_EQ(messagesOf(form.validate(english())), GetParam().messages);
}

// Reserved names are matched with their case: "direct" is refused and "Direct" passes. An empty
// name passes too, unlike an empty address.
INSTANTIATE_TEST_SUITE_P(
    All, NameAndAddress,
    ::testing::Values(
        NameAddressCase{"plain", "Tokyo 1", "1.2.3.4", {}},
        NameAddressCase{"empty_name", "", "1.2.3.4", {}},
        NameAddressCase{"other_case", "Direct", "1.2.3.4", {}},
        NameAddressCase{"direct", "direct", "1.2.3.4", {{"name", "Name cannot be \"direct\" or \"dns\""}}},
        NameAddressCase{"dns", "dns", "1.2.3.4", {{"name", "Name cannot be \"direct\" or \"dns\""}}},
        NameAddressCase{"no_address", "a", "", {{"address", "Server address cannot be empty"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OutboundForm, NewNodeShowsEveryMissingFieldAtOnce) {
    OutboundForm form;
    EXPECT_EQ(form.protocol(), OutboundType::vmess);
    EXPECT_EQ(form.port(), QString());
    EXPECT_EQ(form.vmess().alterId(), QStringLiteral("0"));
    // One call reports all three, so a failing field does not stop the checks after it. Errors
    // from the protocol part carry its prefix: VmessForm reports "uuid" and the outbound form
    // shows "vmess.uuid".
    EXPECT_EQ(messagesOf(form.validate(english())),
              (QMap<QString, QString>{{"address", "Server address cannot be empty"},
                                      {"port", "Port cannot be empty"},
                                      {"vmess.uuid", "UUID cannot be empty"}}));
}

TEST(OutboundForm, BuildsThePackedProtocolAndAnEmptyTransportForANewNode) {
    OutboundForm form;
    fillValidVmess(form);
    form.setName(QStringLiteral("n"));
    form.setMuxEnabled(true);
    ASSERT_TRUE(form.validate(english()).isEmpty());
    const auto node = form.buildOutboundConfig();
    EXPECT_EQ(node.protocol().type_url(), "type.googleapis.com/x.proxy.VmessClientConfig");
    x::proxy::VmessClientConfig vmess;
    core_api::unpackTo(node.protocol(), vmess);
    EXPECT_EQ(vmess.id(), kUuid);
    // The test never sets the security, so AUTO is the value a new node starts with.
    EXPECT_EQ(vmess.security(), x::proxy::SecurityType_AUTO);
    EXPECT_EQ(node.tag(), "n");
    EXPECT_TRUE(node.enablemux());
    // An empty transport that is present and a missing one both hold no settings, so presence and
    // size are checked apart.
    ASSERT_TRUE(node.has_transport());
    EXPECT_EQ(node.transport().ByteSizeLong(), 0u);
}

TEST(OutboundForm, SwitchingProtocolsKeepsEachPartAndChecksOnlyTheChosenOne) {
    OutboundForm form;
    fillValidVmess(form);
    // This text is not a UUID. Trojan's password is nevertheless the only error while Trojan is
    // chosen, and the text is kept and refused once VMess is chosen again.
    form.vmess().setUuid(QStringLiteral("typed before"));
    form.selectProtocol(OutboundType::trojan);
    EXPECT_EQ(messagesOf(form.validate(english())),
              (QMap<QString, QString>{{"trojan.password", "Password cannot be empty"}}));
    form.selectProtocol(OutboundType::vmess);
    EXPECT_EQ(form.vmess().uuid(), QStringLiteral("typed before"));
    EXPECT_EQ(messagesOf(form.validate(english())), (QMap<QString, QString>{{"vmess.uuid", "Invalid UUID"}}));
}

TEST(OutboundForm, Hysteria2HasNoTransportAndTheStreamComesBackFromTheStoredOne) {
    x::OutboundHandlerConfig stored;
    ASSERT_TRUE(parseText(R"(
        address: "a.example" ports { from: 443 to: 443 }
        protocol { [type.googleapis.com/x.proxy.TrojanClientConfig] { password: "p" } }
        transport { websocket { path: "/stored" } }
    )", stored));
    OutboundForm form(stored);
    ASSERT_NE(form.stream(), nullptr);
    // Moving to gRPC first makes the two possible sources differ: if the last edit were kept,
    // websocket() could not give back "/stored" at the end.
    form.stream()->selectTransport(x::TransportConfig::kGrpc);
    form.selectProtocol(OutboundType::hysteria2);
    EXPECT_EQ(form.stream(), nullptr);
    ASSERT_TRUE(form.validate(english()).isEmpty());
    // The transport is left out altogether here, whereas a new VMess node gets an empty one.
    EXPECT_FALSE(form.buildOutboundConfig().has_transport());

    form.selectProtocol(OutboundType::trojan);
    ASSERT_NE(form.stream(), nullptr);
    ASSERT_NE(form.stream()->websocket(), nullptr);
    EXPECT_EQ(form.stream()->websocket()->path(), QStringLiteral("/stored"));
}

TEST(OutboundForm, OpensNoFormForAProtocolNoPartEdits) {
    // The last URL names a message the form can edit, but under another prefix, so the name after
    // the slash is not enough for a match.
    const std::pair<std::string, QString> cases[] = {
        {"type.googleapis.com/x.proxy.WireguardClientConfig",
         "unknown protocol: type.googleapis.com/x.proxy.WireguardClientConfig"},
        {"type.googleapis.com/x.proxy.FreedomConfig", "unknown protocol: type.googleapis.com/x.proxy.FreedomConfig"},
        {"example.com/x.proxy.VmessClientConfig", "unknown protocol: example.com/x.proxy.VmessClientConfig"},
    };
    for (const auto& [typeUrl, message] : cases) {
        SCOPED_TRACE(typeUrl);
        x::OutboundHandlerConfig stored;
        stored.mutable_protocol()->set_type_url(typeUrl);
        // The error comes from the constructor, so no half-opened form is left behind.
        EXPECT_EQ(engine::testing::errorTextOf([&] { OutboundForm form(stored); }), message);
    }
}

TEST(OutboundForm, RefusesAStoredProtocolThatDoesNotParse) {
    x::OutboundHandlerConfig stored;
    stored.mutable_protocol()->set_type_url("type.googleapis.com/x.proxy.VmessClientConfig");
    // The type is known but the bytes are not a message: each 0xff says that the number goes on,
    // so the first tag never ends. The test asks only for some error text, not its wording.
    stored.mutable_protocol()->set_value("\xff\xff\xff");
    EXPECT_FALSE(engine::testing::errorTextOf([&] { OutboundForm form(stored); }).isEmpty());
}

} // namespace
} // namespace nodes::testing
