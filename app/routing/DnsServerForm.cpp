/*
 * Moves a DNS server between its stored configuration and the flat texts of a form.
 * dnsServerFormOf fills the texts from the one server message that matches the type, and
 * buildDnsServerConfig goes the other way: it first checks every field the type uses, then writes
 * the configuration only if no check failed. Lists travel as one comma-separated text, so checking
 * and writing must split it in the same way.
 */
#include "DnsServerForm.h"

#include "ProxyShareForm.h"
#include "RoutingMessages.h"
#include "Validators.h"

#include <QStringList>
#include <QUrl>

namespace routing {

namespace {

QString joined(const google::protobuf::RepeatedPtrField<std::string>& parts) {
    QStringList texts;
    for (const std::string& part : parts) texts << QString::fromStdString(part);
    return texts.join(u',');
}

// Empty, or the first part that fails `valid`.
std::optional<QString> listError(const QString& text, bool (*valid)(const QString&), const QString& invalid,
                                 const QString& empty) {
    // Tested first because splitting an empty text still gives one empty part, which would go to
    // `valid` instead of being reported as missing.
    if (text.isEmpty()) return empty;
    // Empty parts are kept: "a,,b" is checked as "a", "" and "b".
    for (const QString& part : text.split(u',')) {
        if (!valid(part)) return invalid;
    }
    return std::nullopt;
}

void addAll(google::protobuf::RepeatedPtrField<std::string>& out, const QString& text) {
    for (const QString& part : text.split(u',')) *out.Add() = part.toStdString();
}

} // namespace

DnsServerForm dnsServerFormOf(const db::DnsServer& entry) {
    const x::DnsServerConfig& config = entry.dnsServer;
    DnsServerForm form;
    // The name comes from the row, not from the configuration, whose own name may be unset, as in
    // the built-in entries.
    form.name = entry.name;
    form.type = dnsServerTypeOf(config);
    form.clientIp = QString::fromStdString(config.clientip());
    switch (form.type) {
    case DnsServerType::fake: {
        QStringList pools;
        for (const auto& pool : config.fakednsserver().poolconfigs()) pools << QString::fromStdString(pool.cidr());
        form.pools = pools.join(u',');
        break;
    }
    case DnsServerType::plain:
        form.address = joined(config.plaindnsserver().addresses());
        break;
    case DnsServerType::tls:
        form.address = joined(config.tlsdnsserver().addresses());
        break;
    case DnsServerType::doh:
        form.address = QString::fromStdString(config.dohdnsserver().url());
        break;
    case DnsServerType::quic:
        form.address = QString::fromStdString(config.quicdnsserver().address());
        break;
    }
    return form;
}

DnsServerFormResult buildDnsServerConfig(const DnsServerForm& form, const settings::AppLocalizations& texts) {
    DnsServerFormResult result;
    DnsServerFormErrors& errors = result.errors;
    if (form.name.isEmpty()) errors.name = messages::nameEmpty(texts);
    // Only the field this type uses is checked, so text left in the other one cannot block saving.
    switch (form.type) {
    case DnsServerType::fake:
        errors.pools = listError(form.pools, core::isValidCidr, messages::invalidCidr(texts), messages::poolEmpty(texts));
        break;
    case DnsServerType::plain:
    case DnsServerType::tls:
        errors.address = listError(form.address, isValidHostPort, messages::invalidAddress(texts), messages::addressEmpty(texts));
        break;
    case DnsServerType::doh:
        if (form.address.isEmpty()) errors.address = messages::addressEmpty(texts);
        else if (!isValidDohUrl(form.address)) errors.address = messages::invalidUrl(texts);
        break;
    case DnsServerType::quic:
        if (form.address.isEmpty()) errors.address = messages::addressEmpty(texts);
        else if (!isValidHostPort(form.address)) errors.address = messages::invalidAddress(texts);
        break;
    }
    // The client IP is optional: empty text passes, and for a fake server it is not looked at.
    if (form.type != DnsServerType::fake && !form.clientIp.isEmpty() && !core::isValidIp(form.clientIp))
        errors.clientIp = messages::invalidIp(texts);
    // Errors from all the fields are gathered before this return, so the form can show them
    // together; the configuration is created only past this point, never alongside an error.
    if (!errors.isEmpty()) return result;

    x::DnsServerConfig& config = result.config.emplace();
    config.set_name(form.name.toStdString());
    // Each mutable_ call also makes that server message present, which is how dnsServerTypeOf
    // recognises the type when the entry is opened again.
    switch (form.type) {
    case DnsServerType::fake:
        for (const QString& part : form.pools.split(u','))
            config.mutable_fakednsserver()->add_poolconfigs()->set_cidr(part.toStdString());
        // Returning here skips the client IP, so one typed before switching to the fake type is
        // neither checked nor stored.
        return result;
    case DnsServerType::plain:
        addAll(*config.mutable_plaindnsserver()->mutable_addresses(), form.address);
        break;
    case DnsServerType::tls:
        addAll(*config.mutable_tlsdnsserver()->mutable_addresses(), form.address);
        break;
    case DnsServerType::doh:
        config.mutable_dohdnsserver()->set_url(form.address.toStdString());
        break;
    case DnsServerType::quic:
        config.mutable_quicdnsserver()->set_address(form.address.toStdString());
        break;
    }
    config.set_clientip(form.clientIp.toStdString());
    return result;
}

bool isValidHostPort(const QString& text) {
    const QStringList parts = text.split(u':');
    if (parts.size() != 2) return false;
    if (!core::isValidIp(parts[0]) && !core::isValidDomain(parts[0])) return false;
    return core::isValidPort(parts[1]);
}

bool isValidDohUrl(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

} // namespace routing
