/*
 * Supplies what the DNS server list and form share: type labels, type detection, the built-in
 * entries, the name check and the column count. Built-in entries and reserved names both come from
 * core::builtInDnsServer, so the list and the check agree. Nothing here keeps state.
 */
#include "DnsServers.h"

#include "BuiltInDnsServers.h"
#include "BuiltInNames.h"

#include <algorithm>
#include <cmath>

namespace routing {

QString dnsServerTypeLabel(DnsServerType type) {
    switch (type) {
    case DnsServerType::fake:
        return QStringLiteral("Fake");
    case DnsServerType::plain:
        return QStringLiteral("UDP/TCP");
    case DnsServerType::doh:
        return QStringLiteral("HTTPS");
    case DnsServerType::tls:
        return QStringLiteral("TLS");
    case DnsServerType::quic:
        return QStringLiteral("QUIC");
    }
    return {};
}

DnsServerType dnsServerTypeOf(const x::DnsServerConfig& config) {
    if (config.has_fakednsserver()) return DnsServerType::fake;
    if (config.has_plaindnsserver()) return DnsServerType::plain;
    if (config.has_dohdnsserver()) return DnsServerType::doh;
    if (config.has_tlsdnsserver()) return DnsServerType::tls;
    if (config.has_quicdnsserver()) return DnsServerType::quic;
    // A configuration with no server message thus opens in the form as plain with an empty
    // address.
    return DnsServerType::plain;
}

QList<db::DnsServer> defaultDnsServers() {
    QList<db::DnsServer> entries;
    for (const char* name :
         {core::names::kFakeDnsServer, core::names::kDefaultProxyDnsServer, core::names::kDefaultDirectDnsServer}) {
        // The builder's own servers, so the two lists cannot drift apart.
        x::DnsServerConfig config = *core::builtInDnsServer(name, false);
        config.clear_name();
        if (config.has_fakednsserver()) config.mutable_fakednsserver()->clear_enabled();
        entries.append(db::DnsServer{0, QString::fromUtf8(name), std::move(config)});
    }
    return entries;
}

bool isDnsServerNameTaken(const QString& name, const QList<db::DnsServer>& entries, std::optional<qint64> editedId) {
    if (core::builtInDnsServer(name.toStdString(), false)) return true;
    // Names are compared exactly, so "Home" and "home" count as different.
    for (const db::DnsServer& entry : entries) {
        if (editedId && entry.id == *editedId) continue;
        if (entry.name == name) return true;
    }
    return false;
}

int dnsCardColumns(double width) {
    // Two columns need 600: 599 gives 1, 600 gives 2 and 899 still 2. A NaN or infinite width also
    // gives 1.
    if (!std::isfinite(width) || width < 600) return 1;
    // The cap keeps a huge width within int range before the cast.
    return static_cast<int>(std::min(std::floor(width / 300), 1e6));
}

} // namespace routing
