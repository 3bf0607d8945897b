/*
 * Builds each message from a Chinese and an English wording, passed in that order to
 * AppLocalizations::text, which gives the one to show. The functions keep no state and check
 * nothing: the caller decides which message applies. Numbers written into a wording are plain
 * text, so they have to be changed together with the check that uses them.
 */
#include "FormTexts.h"

#include "AppLocalizations.h"

namespace nodes::formtexts {

QString nameReserved(const settings::AppLocalizations& texts) {
    return texts.text(QStringLiteral("名称不能为“direct”或“dns”"), QStringLiteral("Name cannot be \"direct\" or \"dns\""));
}
QString addressEmpty(const settings::AppLocalizations& texts) {
    return texts.text(QStringLiteral("服务器地址不能为空"), QStringLiteral("Server address cannot be empty"));
}
QString portEmpty(const settings::AppLocalizations& texts) {
    return texts.text(QStringLiteral("端口不能为空"), QStringLiteral("Port cannot be empty"));
}
QString invalidPort(const settings::AppLocalizations& texts) {
    return texts.text(QStringLiteral("端口无效"), QStringLiteral("Invalid port"));
}
// uuidError picks this one for an empty text and invalidUuid for any other text that fails, so a
// field never shows both.
QString uuidEmpty(const settings::AppLocalizations& texts) {
    return texts.text(QStringLiteral("UUID不能为空"), QStringLiteral("UUID cannot be empty"));
}
QString invalidUuid(const settings::AppLocalizations& texts) {
    return texts.text(QStringLiteral("UUID无效"), QStringLiteral("Invalid UUID"));
}
QString alterIdEmpty(const settings::AppLocalizations& texts) {
    return texts.text(QStringLiteral("AlterId不能为空"), QStringLiteral("AlterId cannot be empty"));
}
QString alterIdInvalid(const settings::AppLocalizations& texts) {
    return texts.text(QStringLiteral("AlterId必须是非负整数"), QStringLiteral("AlterId must be a non-negative integer"));
}
QString passwordEmpty(const settings::AppLocalizations& texts) {
    return texts.text(QStringLiteral("密码不能为空"), QStringLiteral("Password cannot be empty"));
}
// The Hysteria2 form uses this for windows, timeouts and bandwidth limits whose text does not
// parse; a timeout that parses but lies outside its range gets a range message instead.
QString invalidNumber(const settings::AppLocalizations& texts) {
    return texts.text(QStringLiteral("数字无效"), QStringLiteral("Invalid number"));
}
QString notAnInteger(const settings::AppLocalizations& texts) {
    return texts.text(QStringLiteral("不是整数"), QStringLiteral("Not an integer"));
}
QString invalid(const settings::AppLocalizations& texts) {
    return texts.text(QStringLiteral("无效"), QStringLiteral("Invalid"));
}
QString empty(const settings::AppLocalizations& texts) {
    return texts.text(QStringLiteral("空"), QStringLiteral("Empty"));
}
// The bounds repeat the 4 and 120 that Hysteria2Form::validate passes to checkSeconds, both
// inclusive.
QString idleTimeoutRange(const settings::AppLocalizations& texts) {
    return texts.text(QStringLiteral("需在[4, 120]之间"), QStringLiteral("Need to be between 4 and 120"));
}

// Paired in the same way with the inclusive bounds 2 and 60 of the keep-alive check.
QString keepAliveRange(const settings::AppLocalizations& texts) {
    return texts.text(QStringLiteral("必须在2到60之间"), QStringLiteral("Need to be between 2 and 60"));
}

// The download settings show this for every port that fails, also one that is typed but out of
// range. Its Chinese wording equals that of portEmpty; only the English differs.
QString portRequired(const settings::AppLocalizations& texts) {
    return texts.text(QStringLiteral("端口不能为空"), QStringLiteral("Port is required"));
}
QString mustNotBeNegative(const settings::AppLocalizations& texts) {
    return texts.text(QStringLiteral("必须大于0"), QStringLiteral("Must be greater than 0"));
}
// The limit is appended as given, so the caller formats it, and both wordings must keep it at the
// end.
QString mustBeLessThan(const QString& to, const settings::AppLocalizations& texts) {
    return texts.text(QStringLiteral("必须小于") + to, QStringLiteral("Must be less than ") + to);
}
QString mustBeGreaterThan(const QString& from, const settings::AppLocalizations& texts) {
    return texts.text(QStringLiteral("必须大于") + from, QStringLiteral("Must be greater than ") + from);
}
// Takes the bound as a number and formats it once for both languages; a minimum of 5 ends the
// English text with "than 5".
QString mustBeBiggerThan(qint32 minimum, const settings::AppLocalizations& texts) {
    const QString number = QString::number(minimum);
    return texts.text(QStringLiteral("必须大于") + number, QStringLiteral("Must be bigger than ") + number);
}

QString binaryRootCaNote(const settings::AppLocalizations& texts) {
    return texts.text(QStringLiteral("二进制证书（DER），保存时原样保留；清空或重新填写以替换"),
                      QStringLiteral("Binary (DER) certificate, kept as stored; clear or replace it to change it"));
}

} // namespace nodes::formtexts
