/*
 * Edits a VMess message through text copies of its id and alter id. validate checks each copy and
 * writes it to the message only when it passes, so an error in one field does not hold back the
 * other.
 */
#include "VmessForm.h"

#include "FieldChecks.h"
#include "FormTexts.h"
#include "NumberText.h"

namespace nodes {

VmessForm::VmessForm(x::proxy::VmessClientConfig& message)
    : m_message(message), m_uuid(QString::fromStdString(message.id())), m_alterId(QString::number(message.alterid())) {}

FieldErrors VmessForm::validate(const settings::AppLocalizations& texts) {
    FieldErrors errors;
    if (const auto error = uuidError(m_uuid, texts)) errors.add(QStringLiteral("uuid"), *error);
    else m_message.set_id(m_uuid.toStdString());
    // Empty text is tested before the number is read, so "" and "abc" get different messages.
    if (m_alterId.isEmpty()) {
        errors.add(QStringLiteral("alterId"), formtexts::alterIdEmpty(texts));
    } else if (const auto alterId =
                   uint32FieldValue(m_message, x::proxy::VmessClientConfig::kAlterIdFieldNumber, m_alterId)) {
        m_message.set_alterid(*alterId);
    } else {
        errors.add(QStringLiteral("alterId"), formtexts::alterIdInvalid(texts));
    }
    return errors;
}

} // namespace nodes
