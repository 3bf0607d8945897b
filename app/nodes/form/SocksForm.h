#pragma once

#include "FieldErrors.h"

#include "x/proxy/proxy.pb.h"

#include <QString>

namespace settings {
class AppLocalizations;
}

namespace nodes {

// SOCKS: account name and password, both may be empty; edits its slot message in place.
class SocksForm final {
public:
    explicit SocksForm(x::proxy::SocksClientConfig& message);
    SocksForm(const SocksForm&) = delete;
    SocksForm& operator=(const SocksForm&) = delete;

    const QString& accountName() const { return m_accountName; }
    void setAccountName(QString text) { m_accountName = std::move(text); }
    const QString& password() const { return m_password; }
    void setPassword(QString text) { m_password = std::move(text); }

    FieldErrors validate(const settings::AppLocalizations& texts);

private:
    x::proxy::SocksClientConfig& m_message;
    QString m_accountName;
    QString m_password;
};

} // namespace nodes
