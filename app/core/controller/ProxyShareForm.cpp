#include "ProxyShareForm.h"

#include "CoreController.h"

#include "AppLocalizations.h"
#include "Detach.h"
#include "SettingsStore.h"
#include "Validators.h"

namespace core {

bool isValidPort(const QString& text) {
    const auto value = parseInteger(text);
    return value && *value >= 0 && *value <= 65535;
}

ProxyShareForm loadProxyShareForm(const settings::SettingsStore& settings) {
    return ProxyShareForm{settings.proxyShare(), settings.proxyShareListenAddress(),
                          QString::number(settings.proxyShareListenPort()), settings.socksUdpAccociateAddress()};
}

ProxyShareFieldErrors validateProxyShareForm(const ProxyShareForm& form, const settings::AppLocalizations& texts) {
    ProxyShareFieldErrors errors;
    if (!form.share) return errors;
    const QString invalidIp = texts.text(QStringLiteral("无效的IP"), QStringLiteral("Invalid IP"));
    if (form.address.isEmpty()) errors.address = texts.text(QStringLiteral("地址有误"), QStringLiteral("Invalid Address"));
    else if (!isValidIp(form.address)) errors.address = invalidIp;
    if (!isValidPort(form.port))
        errors.port = texts.text(QStringLiteral("端口有误"), QStringLiteral("Invalid Port"));
    else if (parseInteger(form.port) == 0)
        // The core would listen on a port of its choosing, which nobody could tell the other machine.
        errors.port = texts.text(QStringLiteral("端口 0 无法共享：另一台设备无法知道端口"),
                                 QStringLiteral("Port 0 cannot be shared: the other machine would not know the port"));
    if (!form.udpAssociateAddress.isEmpty() && !isValidIp(form.udpAssociateAddress))
        errors.udpAssociateAddress = invalidIp;
    return errors;
}

QStringList proxyShareEndpoints(const ProxyShareForm& form, const QStringList& machineAddresses) {
    const auto port = parseInteger(form.port);
    if (!port || *port <= 0 || *port > 65535) return {};
    const QString suffix = QStringLiteral(":") + QString::number(*port);
    const auto endpoint = [&](const QString& address) {
        return address.contains(QLatin1Char(':')) ? QLatin1Char('[') + address + QLatin1Char(']') + suffix
                                                  : address + suffix;
    };
    const QString listen = form.address.trimmed();
    const bool anyV4 = listen == QLatin1String("0.0.0.0");
    const bool anyV6 = listen == QLatin1String("::");
    if (!anyV4 && !anyV6) return {endpoint(listen)};
    QStringList endpoints;
    for (const QString& address : machineAddresses) {
        const QString lower = address.toLower();
        const bool v6 = address.contains(QLatin1Char(':'));
        if (lower.startsWith(QLatin1String("127.")) || lower == QLatin1String("::1") || lower.startsWith(QLatin1String("fe80:")))
            continue;
        if (v6 && !anyV6) continue;
        endpoints << endpoint(address);
    }
    return endpoints;
}

std::optional<ProxyShareFieldErrors> saveProxyShareSettings(const ProxyShareForm& form, settings::SettingsStore& settings,
                                                            CoreController& coreController,
                                                            const settings::AppLocalizations& texts) {
    const ProxyShareFieldErrors errors = validateProxyShareForm(form, texts);
    if (!errors.isEmpty()) return errors;
    // Read before anything is stored, so a hidden port that is not a number never leaves the
    // settings half written.
    const auto port = parseInteger(form.port);
    settings.setProxyShare(form.share);
    settings.setProxyShareListenAddress(form.address);
    if (port && *port >= 0 && *port <= 65535) settings.setProxyShareListenPort(static_cast<int>(*port));
    settings.setSocksUdpAccociateAddress(form.udpAssociateAddress);
    engine::detach(coreController.applyProxyShare(), QStringLiteral("applyProxyShare"));
    return std::nullopt;
}

} // namespace core
