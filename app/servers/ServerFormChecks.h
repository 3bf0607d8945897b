#pragma once

#include "SshSecrets.h"

#include <QString>

namespace settings {
class AppLocalizations;
}

namespace servers {

// The field messages of the server and key forms; each gives empty text for a valid field.
QString requiredFieldMessage(const QString& text, const settings::AppLocalizations& texts);
QString serverAddressMessage(const QString& address, const settings::AppLocalizations& texts);
QString serverPortMessage(const QString& port, const settings::AppLocalizations& texts);
// Only password login needs one.
QString serverPasswordMessage(bool passwordLogin, const QString& password, const settings::AppLocalizations& texts);
QString serverPublicKeyMessage(const QString& typed, const settings::AppLocalizations& texts);
// Empty for an empty text (the required field says that) or a text of a private key's form.
QString privateKeyMessage(const QString& keyText, const settings::AppLocalizations& texts);
QString commonKeyContentMessage(const QString& keyText, const QString& keyPath, const settings::AppLocalizations& texts);

// Key login needs a key text, a key file or a common key named in the record; only whether one
// is there counts, not whether it is empty.
bool hasKeySource(const SshServerSecrets& record);

// Whether a text has the form of a private key the core reads: one PEM or OpenSSH block whose
// label names a private key and whose body is Base64 of a key of that kind (the OpenSSH magic,
// or DER). Whether a passphrase opens it is the core's to tell.
bool hasPrivateKeyForm(const QString& text);

// A key file's text, or none when its bytes are not valid UTF-8.
std::optional<QString> strictUtf8(const QByteArray& bytes);

} // namespace servers
