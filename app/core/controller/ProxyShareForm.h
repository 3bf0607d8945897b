#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace settings {
class AppLocalizations;
class SettingsStore;
} // namespace settings

namespace core {

class CoreController;

// The proxy-share page's values while it is open: the switch and the three fields as typed.
struct ProxyShareForm {
    bool share = false;
    QString address;
    QString port;
    QString udpAssociateAddress;

    bool operator==(const ProxyShareForm&) const = default;
};

// The message under each field that failed its check.
struct ProxyShareFieldErrors {
    std::optional<QString> address;
    std::optional<QString> port;
    std::optional<QString> udpAssociateAddress;

    bool isEmpty() const { return !address && !port && !udpAssociateAddress; }
    bool operator==(const ProxyShareFieldErrors&) const = default;
};

// What another machine enters to use the shared proxy, "host:port" for each address it can use:
// a wildcard listen address (0.0.0.0, ::) stands for each of machineAddresses that another
// machine can reach (not loopback, not IPv6 link-local; IPv6 only for "::"). None while the
// port is not one to share.
QStringList proxyShareEndpoints(const ProxyShareForm& form, const QStringList& machineAddresses);

// The stored values, defaults filled in.
ProxyShareForm loadProxyShareForm(const settings::SettingsStore& settings);

// Checks the fields on screen: none while the switch is off.
ProxyShareFieldErrors validateProxyShareForm(const ProxyShareForm& form, const settings::AppLocalizations& texts);

// Validates, then stores the four values and has a running core add or remove the shared
// inbound (not awaited). Answers the field errors when the form is refused, with nothing stored.
// With the switch off a port that is not a number keeps its stored value; the rest is stored.
std::optional<ProxyShareFieldErrors> saveProxyShareSettings(const ProxyShareForm& form, settings::SettingsStore& settings,
                                                            CoreController& coreController,
                                                            const settings::AppLocalizations& texts);

// The text reads as an integer from 0 to 65535 (sharing also refuses 0).
bool isValidPort(const QString& text);

} // namespace core
