#include "ServerFormChecks.h"

#include "ServerPublicKey.h"

#include "AppLocalizations.h"
#include "ProxyShareForm.h"
#include "Validators.h"

#include <QStringDecoder>

namespace servers {

QString requiredFieldMessage(const QString& text, const settings::AppLocalizations& t) {
    return text.isEmpty() ? t.text(QStringLiteral("此项不能为空"), QStringLiteral("Field Required")) : QString();
}

QString serverAddressMessage(const QString& address, const settings::AppLocalizations& t) {
    if (address.isEmpty()) return requiredFieldMessage(address, t);
    if (core::isValidIp(address) || core::isValidDomain(address)) return {};
    return t.text(QStringLiteral("地址有误"), QStringLiteral("Invalid Address"));
}

QString serverPortMessage(const QString& port, const settings::AppLocalizations& t) {
    if (port.isEmpty()) return requiredFieldMessage(port, t);
    return core::isValidPort(port) ? QString() : t.text(QStringLiteral("端口有误"), QStringLiteral("Invalid Port"));
}

QString serverPasswordMessage(bool passwordLogin, const QString& password, const settings::AppLocalizations& t) {
    if (!passwordLogin || !password.isEmpty()) return {};
    return t.text(QStringLiteral("若无SSH密钥，此项为必填项"), QStringLiteral("Required if there is no SSH key"));
}

QString serverPublicKeyMessage(const QString& typed, const settings::AppLocalizations& t) {
    return storedServerPublicKey(typed) ? QString() : t.text(QStringLiteral("公钥格式有误"), QStringLiteral("Invalid public key"));
}

QString commonKeyContentMessage(const QString& keyText, const QString& keyPath, const settings::AppLocalizations& t) {
    if (!keyText.isEmpty() || !keyPath.isEmpty()) return {};
    return t.text(QStringLiteral("密钥内容或密钥文件路径不能同时为空"),
                  QStringLiteral("At least one of SSH Key Content or SSH Key File Path is required"));
}

bool hasKeySource(const SshServerSecrets& record) {
    return record.sshKey || record.sshKeyPath || record.globalSshKeyName;
}

std::optional<QString> strictUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

} // namespace servers
