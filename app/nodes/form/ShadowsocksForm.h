#pragma once

#include "FieldErrors.h"

#include "x/proxy/proxy.pb.h"

#include <QString>

namespace settings {
class AppLocalizations;
}

namespace nodes {

// Shadowsocks: edits its slot message in place; no field refuses.
class ShadowsocksForm final {
public:
    using Cipher = x::proxy::ShadowsocksClientConfig::CipherType;

    explicit ShadowsocksForm(x::proxy::ShadowsocksClientConfig& message);
    ShadowsocksForm(const ShadowsocksForm&) = delete;
    ShadowsocksForm& operator=(const ShadowsocksForm&) = delete;

    const QString& password() const { return m_password; }
    void setPassword(QString text) { m_password = std::move(text); }
    // Every CipherType in number order is offered.
    Cipher cipher() const { return m_message.ciphertype(); }
    void setCipher(Cipher cipher) { m_message.set_ciphertype(cipher); }

    FieldErrors validate(const settings::AppLocalizations& texts);

private:
    x::proxy::ShadowsocksClientConfig& m_message;
    QString m_password;
};

} // namespace nodes
