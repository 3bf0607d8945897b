#pragma once

#include "FieldErrors.h"
#include "TlsSecurityForm.h"

#include "x/proxy/proxy.pb.h"

#include <QString>

#include <array>

namespace settings {
class AppLocalizations;
}

namespace nodes {

// Hysteria2: edits its slot message in place; an empty number field writes 0 unchecked. The
// windows are shown and written in bytes, so the older fields counted in MiB are cleared.
// Field keys: "password", "initialStreamReceiveWindow", "maxStreamReceiveWindow",
// "initialConnectionReceiveWindow", "maxConnectionReceiveWindow", "maxIdleTimeout",
// "keepAlivePeriod", "tx", "rx", "salamanderPassword", "tls." and the TLS part's keys.
class Hysteria2Form final {
public:
    enum class Window { initialStream, maxStream, initialConnection, maxConnection };

    explicit Hysteria2Form(x::proxy::Hysteria2ClientConfig& message);
    Hysteria2Form(const Hysteria2Form&) = delete;
    Hysteria2Form& operator=(const Hysteria2Form&) = delete;

    const QString& password() const { return m_password; }
    void setPassword(QString text) { m_password = std::move(text); }
    const QString& window(Window window) const { return m_windows[static_cast<std::size_t>(window)]; }
    void setWindow(Window window, QString text) { m_windows[static_cast<std::size_t>(window)] = std::move(text); }
    const QString& maxIdleTimeout() const { return m_maxIdleTimeout; }
    void setMaxIdleTimeout(QString text) { m_maxIdleTimeout = std::move(text); }
    const QString& keepAlivePeriod() const { return m_keepAlivePeriod; }
    void setKeepAlivePeriod(QString text) { m_keepAlivePeriod = std::move(text); }
    const QString& tx() const { return m_tx; }
    void setTx(QString text) { m_tx = std::move(text); }
    const QString& rx() const { return m_rx; }
    void setRx(QString text) { m_rx = std::move(text); }
    const QString& salamanderPassword() const { return m_salamanderPassword; }
    void setSalamanderPassword(QString text) { m_salamanderPassword = std::move(text); }

    // Without the Next Protocol field.
    TlsSecurityForm& tls() { return m_tls; }

    bool disablesPathMtuDiscovery() const { return m_message.quic().disablepathmtudiscovery(); }
    void setDisablePathMtuDiscovery(bool on) { m_message.mutable_quic()->set_disablepathmtudiscovery(on); }
    bool isFastOpen() const { return m_message.fastopen(); }
    void setFastOpen(bool on) { m_message.set_fastopen(on); }

    FieldErrors validate(const settings::AppLocalizations& texts);

private:
    void writeBandwidth(void (x::proxy::BandwidthConfig::*set)(std::uint32_t), std::uint32_t value);
    void writeSalamander();

    x::proxy::Hysteria2ClientConfig& m_message;
    QString m_password;
    std::array<QString, 4> m_windows;
    QString m_maxIdleTimeout;
    QString m_keepAlivePeriod;
    QString m_tx;
    QString m_rx;
    QString m_salamanderPassword;
    TlsSecurityForm m_tls;
};

} // namespace nodes
