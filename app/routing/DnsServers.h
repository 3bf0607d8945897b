#pragma once

#include "Rows.h"

#include <QList>
#include <QString>

#include <optional>

namespace routing {

// The kind of a DNS server, in the order of the form's type menu.
enum class DnsServerType { fake, plain, doh, tls, quic };

// "Fake", "UDP/TCP", "HTTPS", "TLS", "QUIC": one text for both languages.
QString dnsServerTypeLabel(DnsServerType type);
// The kind whose server message is set; plain when none is.
DnsServerType dnsServerTypeOf(const x::DnsServerConfig& config);

// The three built-in entries, id 0 (never stored), in the order the DNS view lists them. Their
// configurations carry neither name nor client IP; the fake one's enabled flag is left unset.
QList<db::DnsServer> defaultDnsServers();

// A server name that a built-in server or another entry of the list already has. The entry
// being edited (by its id) does not count against itself; built-in names always do, since the
// builder resolves them first and a stored server under one would never be used.
bool isDnsServerNameTaken(const QString& name, const QList<db::DnsServer>& entries,
                          std::optional<qint64> editedId = std::nullopt);

// Cards are laid out in columns of 300; a view narrower than that still gets one column.
int dnsCardColumns(double width);

} // namespace routing
