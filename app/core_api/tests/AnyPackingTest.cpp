/*
 * Checks how messages are wrapped in google.protobuf.Any and how a type URL is read back.
 * Unpacking looks only at the type name after the slash, while the lookup of the protocol kind
 * compares the whole URL, so one value can unpack and still be of unknown kind. The last test
 * compares the direct handler with an encoding built by hand, from the innermost message outwards.
 */
#include "AnyPacking.h"

#include "AppError.h"
#include "DirectHandler.h"
#include "MessageBytes.h"
#include "ProtocolKind.h"

#include "x/handler.pb.h"
#include "x/proxy/proxy.pb.h"

#include <google/protobuf/any.pb.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using core_api::ProtocolKind;

TEST(AnyPacking, PackWritesTheStandardPrefixAndTheEncoding) {
    const auto freedom = core_api::pack(x::proxy::FreedomConfig());
    EXPECT_EQ(freedom.type_url(), "type.googleapis.com/x.proxy.FreedomConfig");
    // A message with all fields at their defaults encodes to no bytes, so the type URL alone
    // carries the meaning.
    EXPECT_TRUE(freedom.value().empty());
    EXPECT_TRUE(core_api::pack(x::proxy::HttpServerConfig()).value().empty());

    x::proxy::TrojanClientConfig trojan;
    trojan.set_password("pw");
    const auto packed = core_api::pack(trojan);
    EXPECT_EQ(packed.type_url(), "type.googleapis.com/x.proxy.TrojanClientConfig");
    // 0x12 is field 2, length-delimited, and 0x02 the length of "pw".
    EXPECT_EQ(packed.value(), "\x12\x02pw");
}

TEST(AnyPacking, UnpackToAnotherTypeRaisesTheMismatchTextAndKeepsTheTarget) {
    const auto freedom = core_api::pack(x::proxy::FreedomConfig());
    x::proxy::VlessClientConfig vless;
    // A value set beforehand shows whether a failed unpack cleared or changed the target.
    vless.set_id("kept");
    try {
        core_api::unpackTo(freedom, vless);
        // FAIL records the failure and returns; it does not throw, so the catch below cannot hide
        // it.
        FAIL() << "unpacked into the wrong type";
    } catch (const engine::AppError& error) {
        EXPECT_EQ(error.text().toStdString(),
                  "The type of the Any message (x.proxy.FreedomConfig) does not match the given\n"
                  "unpacker (x.proxy.VlessClientConfig).\n");
        EXPECT_EQ(error.codeName(), "invalid-data");
    }
    EXPECT_EQ(vless.id(), "kept");

    x::proxy::FreedomConfig target;
    // The same Any unpacks into its own type, so the refusal above was about the type and not the
    // data.
    EXPECT_NO_THROW(core_api::unpackTo(freedom, target));

    // Without a slash no type name can be told, so the error shows an empty pair of brackets even
    // though the text equals the wanted name.
    google::protobuf::Any noSlash;
    noSlash.set_type_url("x.proxy.FreedomConfig");
    try {
        core_api::unpackTo(noSlash, target);
        FAIL() << "a URL without '/' unpacked";
    } catch (const engine::AppError& error) {
        EXPECT_TRUE(error.text().startsWith("The type of the Any message () does not match"));
    }
}

TEST(AnyPacking, ForeignPrefixUnpacksButNamesNoKnownProtocol) {
    x::proxy::VlessClientConfig vless;
    vless.set_id("0d4f");
    auto any = core_api::pack(vless);
    // Another host and a longer path, but the same name after the last slash.
    any.set_type_url("example.com/packages/x.proxy.VlessClientConfig");

    x::proxy::VlessClientConfig unpacked;
    core_api::unpackTo(any, unpacked);
    EXPECT_EQ(unpacked.id(), "0d4f");
    EXPECT_EQ(core_api::protocolKindOfTypeUrl(any.type_url()), ProtocolKind::Unknown);
}

TEST(ProtocolKindTable, WholeTypeUrlTellsTheKind) {
    // The first six URLs come from pack, which ties the table to what pack really writes. The
    // unknown ones each differ from a known URL in one respect, such as host, missing prefix,
    // trailing space or letter case, or name a type that has no kind.
    const struct {
        std::string url;
        ProtocolKind kind;
        const char* name;
    } cases[] = {
        {core_api::pack(x::proxy::VmessClientConfig()).type_url(), ProtocolKind::Vmess, "vmess"},
        {core_api::pack(x::proxy::TrojanClientConfig()).type_url(), ProtocolKind::Trojan, "trojan"},
        {core_api::pack(x::proxy::VlessClientConfig()).type_url(), ProtocolKind::Vless, "vless"},
        {core_api::pack(x::proxy::ShadowsocksClientConfig()).type_url(), ProtocolKind::Shadowsocks, "shadowsocks"},
        {core_api::pack(x::proxy::SocksClientConfig()).type_url(), ProtocolKind::Socks, "socks"},
        {core_api::pack(x::proxy::Hysteria2ClientConfig()).type_url(), ProtocolKind::Hysteria2, "hysteria2"},
        {"type.googleapis.com/x.proxy.FreedomConfig", ProtocolKind::Direct, "direct"},
        {"type.googleapis.com/x.proxy.HttpServerConfig", ProtocolKind::Unknown, "unknown"},
        {"type.example.com/x.proxy.VmessClientConfig", ProtocolKind::Unknown, "unknown"},
        {"/x.proxy.VmessClientConfig", ProtocolKind::Unknown, "unknown"},
        {"x.proxy.VmessClientConfig", ProtocolKind::Unknown, "unknown"},
        {"type.googleapis.com/x.proxy.VmessClientConfig ", ProtocolKind::Unknown, "unknown"},
        {"TYPE.GOOGLEAPIS.COM/x.proxy.VmessClientConfig", ProtocolKind::Unknown, "unknown"},
        {"", ProtocolKind::Unknown, "unknown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(core_api::protocolKindOfTypeUrl(c.url), c.kind);
        EXPECT_EQ(core_api::protocolKindName(c.kind), c.name);
    }

    // A node whose protocol was never set is Unknown rather than an error.
    x::OutboundHandlerConfig node;
    EXPECT_EQ(core_api::protocolKindOf(node), ProtocolKind::Unknown);
    *node.mutable_protocol() = core_api::pack(x::proxy::ShadowsocksClientConfig());
    EXPECT_EQ(core_api::protocolKindOf(node), ProtocolKind::Shadowsocks);
}

TEST(DirectHandler, IsTheDirectOutboundWithAnEmptyFreedomProtocol) {
    const x::HandlerConfig& direct = core_api::directHandlerConfig();
    // Each call returns the same object, so callers may keep the reference.
    EXPECT_EQ(&direct, &core_api::directHandlerConfig());
    ASSERT_TRUE(direct.has_outbound());
    EXPECT_EQ(core_api::protocolKindOf(direct.outbound()), ProtocolKind::Direct);

    const std::string url = "type.googleapis.com/x.proxy.FreedomConfig";
    // Each level is a key byte, a length byte and the content. One length byte is enough below
    // 128: the URL has 41 bytes, the Any 43, the outbound 53. The Any has no value field, because
    // the empty freedom config encodes to nothing.
    const std::string any = "\x0a" + std::string(1, static_cast<char>(url.size())) + url;
    // 0x42 is field 8, length-delimited. The literals are split because a hex escape would
    // otherwise take in the "d" of "direct".
    const std::string outbound = std::string("\x0a\x06" "direct" "\x42") + static_cast<char>(any.size()) + any;
    const std::string handler = std::string("\x0a") + static_cast<char>(outbound.size()) + outbound;
    EXPECT_EQ(core_api::toBytes(direct), handler);
}

} // namespace
