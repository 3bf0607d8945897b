/*
 * Edits a VLESS message in two ways: the flow is read from and written to the message directly,
 * while the UUID is held as text and written only when validate() finds no error in it.
 */
#include "VlessForm.h"

#include "FieldChecks.h"

namespace nodes {
namespace {

QStringList knownFlows() {
    // The empty flow counts as known, so a message without one adds no extra choice.
    return {QStringLiteral("xtls-rprx-vision"), QStringLiteral("xtls-rprx-vision-udp443"), QString()};
}

} // namespace

VlessForm::VlessForm(x::proxy::VlessClientConfig& message)
    : m_message(message), m_uuid(QString::fromStdString(message.id())) {
    if (!knownFlows().contains(flow())) m_unknownStoredFlow = flow();
}

QStringList VlessForm::flowChoices() const {
    QStringList choices = knownFlows();
    if (!m_unknownStoredFlow.isEmpty()) choices << m_unknownStoredFlow;
    return choices;
}

bool VlessForm::selectFlow(const QString& flow) {
    // A refused flow leaves the message unchanged.
    if (!flowChoices().contains(flow)) return false;
    m_message.set_flow(flow.toStdString());
    return true;
}

FieldErrors VlessForm::validate(const settings::AppLocalizations& texts) {
    FieldErrors errors;
    if (const auto error = uuidError(m_uuid, texts)) errors.add(QStringLiteral("uuid"), *error);
    else m_message.set_id(m_uuid.toStdString());
    return errors;
}

} // namespace nodes
