/*
 * Loads account name and password into editable texts and writes both back on validation, even
 * when they are empty, so the returned errors are empty too.
 */
#include "SocksForm.h"

namespace nodes {

SocksForm::SocksForm(x::proxy::SocksClientConfig& message)
    : m_message(message), m_accountName(QString::fromStdString(message.name())),
      m_password(QString::fromStdString(message.password())) {}

FieldErrors SocksForm::validate(const settings::AppLocalizations&) {
    m_message.set_name(m_accountName.toStdString());
    m_message.set_password(m_password.toStdString());
    return {};
}

} // namespace nodes
