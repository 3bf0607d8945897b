/*
 * Maps between the protocol choice of the node form and the protobuf message that holds each
 * protocol's settings. Data starts in initialSlotMessages(), is overlaid by openStoredProtocol()
 * when a stored node is opened, and leaves through packSlot(), which packs the one slot selected
 * by type. The merge relies on the defaults already being in the slots, so the messages have to be
 * initialised before a stored protocol is opened over them.
 */
#include "SlotMessages.h"

#include "AnyPacking.h"
#include "AppError.h"
#include "ProtocolKind.h"

#include <google/protobuf/any.pb.h>

namespace nodes {

QList<OutboundType> outboundTypes() {
    // The list is written out by hand, so a new enumerator has to be added here as well as in the
    // switches below.
    return {OutboundType::vmess, OutboundType::trojan,    OutboundType::vless,
            OutboundType::shadowsocks, OutboundType::socks, OutboundType::hysteria2};
}

QString outboundTypeLabel(OutboundType type) {
    switch (type) {
    case OutboundType::vmess: return QStringLiteral("VMess");
    case OutboundType::trojan: return QStringLiteral("Trojan");
    case OutboundType::vless: return QStringLiteral("VLESS");
    case OutboundType::shadowsocks: return QStringLiteral("Shadowsocks");
    case OutboundType::socks: return QStringLiteral("Socks");
    case OutboundType::hysteria2: return QStringLiteral("Hysteria2");
    }
    // Reached only for a value outside the enumerators, and gives a null QString.
    return {};
}

QString outboundTypeName(OutboundType type) {
    switch (type) {
    case OutboundType::vmess: return QStringLiteral("vmess");
    case OutboundType::trojan: return QStringLiteral("trojan");
    case OutboundType::vless: return QStringLiteral("vless");
    case OutboundType::shadowsocks: return QStringLiteral("shadowsocks");
    case OutboundType::socks: return QStringLiteral("socks");
    case OutboundType::hysteria2: return QStringLiteral("hysteria2");
    }
    return {};
}

SlotMessages initialSlotMessages() {
    SlotMessages messages;
    messages.vmess.set_security(x::proxy::SecurityType_AUTO);
    messages.vless.set_encryption("none");
    x::proxy::Hysteria2ClientConfig& hysteria2 = messages.hysteria2;
    // Calling the mutable accessor is enough to mark the part as present, even though no field in
    // it is set. The same holds for bandwidth and obfs below.
    hysteria2.mutable_tlsconfig();
    x::proxy::QuicConfig& quic = *hysteria2.mutable_quic();
    quic.set_maxidletimeout(30);
    quic.set_keepaliveperiod(10);
    quic.set_disablepathmtudiscovery(false);
    // 8388608 is 8 * 1024 * 1024, and the connection windows of 20971520 are 20 * 1024 * 1024.
    // Initial and maximum are equal in both pairs.
    quic.set_initialstreamreceivewindowbytes(8388608);
    quic.set_maxstreamreceivewindowbytes(8388608);
    quic.set_initialconnectionreceivewindowbytes(20971520);
    quic.set_maxconnectionreceivewindowbytes(20971520);
    hysteria2.set_fastopen(true);
    hysteria2.mutable_bandwidth();
    hysteria2.mutable_obfs();
    return messages;
}

namespace {

// Parses into a separate message first, because the merged slot alone could not tell which parts
// were stored and which came from the defaults. A stored QUIC part that leaves out maxidletimeout
// keeps the slot's 30.
void openHysteria2(x::proxy::Hysteria2ClientConfig& slot, const google::protobuf::Any& protocol) {
    x::proxy::Hysteria2ClientConfig stored;
    core_api::unpackTo(protocol, stored);
    slot.MergeFrom(stored);
    // A merge skips a false value that the stored bytes leave out, so the slot's default of true
    // would win without this explicit copy.
    slot.set_fastopen(stored.fastopen());
    // The initial slot has these parts present but empty, and merging cannot remove them, so they
    // are cleared when the stored message lacks them.
    if (!stored.has_bandwidth()) slot.clear_bandwidth();
    if (!stored.has_obfs()) slot.clear_obfs();
}

} // namespace

OutboundType openStoredProtocol(SlotMessages& messages, const google::protobuf::Any& protocol) {
    switch (core_api::protocolKindOfTypeUrl(protocol.type_url())) {
    case core_api::ProtocolKind::Vmess: core_api::unpackTo(protocol, messages.vmess); return OutboundType::vmess;
    case core_api::ProtocolKind::Trojan: core_api::unpackTo(protocol, messages.trojan); return OutboundType::trojan;
    case core_api::ProtocolKind::Vless: core_api::unpackTo(protocol, messages.vless); return OutboundType::vless;
    case core_api::ProtocolKind::Shadowsocks:
        core_api::unpackTo(protocol, messages.shadowsocks);
        return OutboundType::shadowsocks;
    case core_api::ProtocolKind::Socks: core_api::unpackTo(protocol, messages.socks); return OutboundType::socks;
    case core_api::ProtocolKind::Hysteria2: openHysteria2(messages.hysteria2, protocol); return OutboundType::hysteria2;
    // Both kinds have no slot here and fall out of the switch to the throw.
    case core_api::ProtocolKind::Direct:
    case core_api::ProtocolKind::Unknown: break;
    }
    throw engine::AppError(QStringLiteral("unknown protocol: ") + QString::fromStdString(protocol.type_url()));
}

google::protobuf::Any packSlot(const SlotMessages& messages, OutboundType type) {
    switch (type) {
    case OutboundType::vmess: return core_api::pack(messages.vmess);
    case OutboundType::trojan: return core_api::pack(messages.trojan);
    case OutboundType::vless: return core_api::pack(messages.vless);
    case OutboundType::shadowsocks: return core_api::pack(messages.shadowsocks);
    case OutboundType::socks: return core_api::pack(messages.socks);
    case OutboundType::hysteria2: return core_api::pack(messages.hysteria2);
    }
    // An Any with neither type URL nor value, for a type outside the enumerators.
    return {};
}

} // namespace nodes
