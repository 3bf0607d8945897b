#pragma once

#include "DnsServers.h"

#include <QString>

#include <optional>

namespace settings {
class AppLocalizations;
}

namespace routing {

// The DNS server form's texts. One address text serves the plain, DoH, TLS and QUIC kinds, so
// changing the type keeps what was typed there; the pools text is the fake kind's alone.
struct DnsServerForm {
    DnsServerType type = DnsServerType::plain;
    QString name{};
    QString pools{};
    QString address{};
    QString clientIp{};
    bool operator==(const DnsServerForm&) const = default;
};

// The form opened on a stored entry: lists joined with ",".
DnsServerForm dnsServerFormOf(const db::DnsServer& entry);

// The message under each field whose check failed.
struct DnsServerFormErrors {
    std::optional<QString> name{};
    std::optional<QString> pools{};
    std::optional<QString> address{};
    std::optional<QString> clientIp{};
    bool isEmpty() const { return !name && !pools && !address && !clientIp; }
    bool operator==(const DnsServerFormErrors&) const = default;
};

struct DnsServerFormResult {
    std::optional<x::DnsServerConfig> config{};  // none when any check failed
    DnsServerFormErrors errors{};
};

// Runs the checks of the fields the type shows and builds the configuration: the texts split
// at "," and taken untrimmed, as they were checked. A fake server's pools get no size and its
// enabled flag stays unset (the builder fills both); it has no client IP.
DnsServerFormResult buildDnsServerConfig(const DnsServerForm& form, const settings::AppLocalizations& texts);

// "host:port" with exactly one ":" (so never an IPv6 host), the host an IP address or a domain
// name and the port as core::isValidPort reads it.
bool isValidHostPort(const QString& text);
// A DoH address: a well-formed https URL with a host.
bool isValidDohUrl(const QString& text);

} // namespace routing
