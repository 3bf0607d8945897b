#pragma once

#include "FieldErrors.h"

#include "x/proxy/proxy.pb.h"

#include <QString>
#include <QStringList>

namespace settings {
class AppLocalizations;
}

namespace nodes {

// VLESS: edits its slot message in place. Field key: "uuid".
class VlessForm final {
public:
    explicit VlessForm(x::proxy::VlessClientConfig& message);
    VlessForm(const VlessForm&) = delete;
    VlessForm& operator=(const VlessForm&) = delete;

    const QString& uuid() const { return m_uuid; }
    void setUuid(QString text) { m_uuid = std::move(text); }

    // "xtls-rprx-vision", "xtls-rprx-vision-udp443" and the empty flow, then a stored flow this
    // form does not know, so that it is kept.
    QStringList flowChoices() const;
    QString flow() const { return QString::fromStdString(m_message.flow()); }
    bool selectFlow(const QString& flow);

    FieldErrors validate(const settings::AppLocalizations& texts);

private:
    x::proxy::VlessClientConfig& m_message;
    QString m_uuid;
    QString m_unknownStoredFlow;
};

} // namespace nodes
