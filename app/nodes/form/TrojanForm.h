/*
 * Declares a form that edits a password as separate text and touches the caller's message only
 * during validation.
 */
#pragma once

#include "FieldErrors.h"

#include "x/proxy/proxy.pb.h"

#include <QString>

namespace settings {
class AppLocalizations;
}

namespace nodes {

// Trojan: edits its slot message in place. Field key: "password".
class TrojanForm final {
public:
    explicit TrojanForm(x::proxy::TrojanClientConfig& message);
    TrojanForm(const TrojanForm&) = delete;
    TrojanForm& operator=(const TrojanForm&) = delete;

    const QString& password() const { return m_password; }
    // The message keeps its old password until validate() accepts this text.
    void setPassword(QString text) { m_password = std::move(text); }

    FieldErrors validate(const settings::AppLocalizations& texts);

private:
    // Not owned, so the message has to outlive the form.
    x::proxy::TrojanClientConfig& m_message;
    QString m_password;
};

} // namespace nodes
