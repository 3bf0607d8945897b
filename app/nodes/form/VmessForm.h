#pragma once

#include "FieldErrors.h"

#include "x/proxy/proxy.pb.h"

#include <QString>

namespace settings {
class AppLocalizations;
}

namespace nodes {

// VMess: edits its slot message in place. Field keys: "uuid", "alterId".
class VmessForm final {
public:
    explicit VmessForm(x::proxy::VmessClientConfig& message);
    VmessForm(const VmessForm&) = delete;
    VmessForm& operator=(const VmessForm&) = delete;

    const QString& uuid() const { return m_uuid; }
    void setUuid(QString text) { m_uuid = std::move(text); }
    const QString& alterId() const { return m_alterId; }
    void setAlterId(QString text) { m_alterId = std::move(text); }
    // Every SecurityType in number order is offered.
    x::proxy::SecurityType security() const { return m_message.security(); }
    void setSecurity(x::proxy::SecurityType security) { m_message.set_security(security); }

    FieldErrors validate(const settings::AppLocalizations& texts);

private:
    x::proxy::VmessClientConfig& m_message;
    QString m_uuid;
    QString m_alterId;
};

} // namespace nodes
