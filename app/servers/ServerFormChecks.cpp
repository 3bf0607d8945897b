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

QString privateKeyMessage(const QString& keyText, const settings::AppLocalizations& t) {
    if (keyText.isEmpty() || hasPrivateKeyForm(keyText)) return {};
    return t.text(QStringLiteral("不是有效的私钥"), QStringLiteral("Not a valid private key"));
}

QString commonKeyContentMessage(const QString& keyText, const QString& keyPath, const settings::AppLocalizations& t) {
    if (!keyText.isEmpty() || !keyPath.isEmpty()) return {};
    return t.text(QStringLiteral("密钥内容或密钥文件路径不能同时为空"),
                  QStringLiteral("At least one of SSH Key Content or SSH Key File Path is required"));
}

bool hasKeySource(const SshServerSecrets& record) {
    return record.sshKey || record.sshKeyPath || record.globalSshKeyName;
}

bool hasPrivateKeyForm(const QString& text) {
    static const QStringList kLabels = {QStringLiteral("OPENSSH PRIVATE KEY"), QStringLiteral("RSA PRIVATE KEY"),
                                        QStringLiteral("DSA PRIVATE KEY"),     QStringLiteral("EC PRIVATE KEY"),
                                        QStringLiteral("PRIVATE KEY"),         QStringLiteral("ENCRYPTED PRIVATE KEY")};
    QStringList lines = text.trimmed().split(QLatin1Char('\n'));
    for (QString& line : lines) line = line.trimmed();
    if (lines.size() < 3) return false;
    const QString& begin = lines.first();
    if (begin.size() < 16 || !begin.startsWith(QLatin1String("-----BEGIN ")) || !begin.endsWith(QLatin1String("-----")))
        return false;
    const QString label = begin.mid(11, begin.size() - 16);
    if (!kLabels.contains(label) || lines.last() != QStringLiteral("-----END ") + label + QStringLiteral("-----"))
        return false;
    lines = lines.mid(1, lines.size() - 2);
    // An encrypted PEM key names its cipher in headers before a blank line; its body is then
    // ciphertext, with no form of its own to check.
    bool encrypted = false;
    if (!lines.isEmpty() && lines.first().contains(QLatin1Char(':'))) {
        const qsizetype blank = lines.indexOf(QString());
        if (blank < 0) return false;
        encrypted = true;
        lines = lines.mid(blank + 1);
    }
    const auto decoded = QByteArray::fromBase64Encoding(lines.join(QString()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray& body = decoded.decoded;
    if (!decoded || body.isEmpty()) return false;
    if (label == QLatin1String("OPENSSH PRIVATE KEY")) return body.startsWith(QByteArray("openssh-key-v1\0", 15));
    // PKCS#1, SEC 1 and PKCS#8 keys are each one DER sequence.
    return encrypted || body.at(0) == 0x30;
}

std::optional<QString> strictUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

} // namespace servers
