/*
 * Supplies the fixed table that pairs each listed part of the core with the relative path of its
 * licence text. The licences page makes one tile per row, in this order, and reads the text only
 * when a tile is clicked.
 */
#include "CoreComponents.h"

namespace shell {

const QList<CoreComponent>& coreComponents() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The path is joined to the licence root, giving "<root>/assets/oss/v2ray" for the
    // first row. It need not match the name: "blake" reads blake3 and "hysteria" reads hys.
    static const QList<CoreComponent> components{
        {QStringLiteral("v2ray-core"), QStringLiteral("assets/oss/v2ray")},
        {QStringLiteral("bloom"), QStringLiteral("assets/oss/bloom")},
        {QStringLiteral("hysteria"), QStringLiteral("assets/oss/hys")},
        {QStringLiteral("Xray-core"), QStringLiteral("assets/oss/xray")},
        {QStringLiteral("miekg/dns"), QStringLiteral("assets/oss/miek")},
        {QStringLiteral("protobuf"), QStringLiteral("assets/oss/protobuf")},
        {QStringLiteral("cuckoofilter"), QStringLiteral("assets/oss/cuckoofilter")},
        {QStringLiteral("tailscale"), QStringLiteral("assets/oss/tailscale")},
        {QStringLiteral("websocket"), QStringLiteral("assets/oss/websocket")},
        {QStringLiteral("utls"), QStringLiteral("assets/oss/utls")},
        {QStringLiteral("gopacket"), QStringLiteral("assets/oss/gopacket")},
        {QStringLiteral("sqlite"), QStringLiteral("assets/oss/sqlite")},
        {QStringLiteral("gorm"), QStringLiteral("assets/oss/gorm")},
        {QStringLiteral("quic-go"), QStringLiteral("assets/oss/quic-go")},
        {QStringLiteral("zerolog"), QStringLiteral("assets/oss/zerolog")},
        {QStringLiteral("wireguard"), QStringLiteral("assets/oss/wireguard")},
        {QStringLiteral("blake"), QStringLiteral("assets/oss/blake3")},
        {QStringLiteral("gvisor"), QStringLiteral("assets/oss/gvisor")},
        {QStringLiteral("reality"), QStringLiteral("assets/oss/reality")},
        {QStringLiteral("gopsutil"), QStringLiteral("assets/oss/gopsutil")},
        {QStringLiteral("golang"), QStringLiteral("assets/oss/golang")},
        {QStringLiteral("go-proxyproto"), QStringLiteral("assets/oss/go-proxyproto")},
    };
    return components;
}

} // namespace shell
