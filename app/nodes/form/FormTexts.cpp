#include "FormTexts.h"

#include "AppLocalizations.h"

namespace nodes::formtexts {

QString nameReserved() { return QStringLiteral("Name cannot be \"direct\" or \"dns\""); }
QString addressEmpty() { return QStringLiteral("Server address cannot be empty"); }
QString portEmpty() { return QStringLiteral("Port cannot be empty"); }
QString invalidPort() { return QStringLiteral("Invalid port"); }
QString uuidEmpty() { return QStringLiteral("UUID cannot be empty"); }
QString invalidUuid() { return QStringLiteral("Invalid UUID"); }
QString alterIdEmpty() { return QStringLiteral("AlterId cannot be empty"); }
QString alterIdInvalid() { return QStringLiteral("AlterId must be a non-negative integer"); }
QString passwordEmpty() { return QStringLiteral("Password cannot be empty"); }
QString invalidNumber() { return QStringLiteral("Invalid number"); }
QString notAnInteger() { return QStringLiteral("Not an integer"); }
QString invalid() { return QStringLiteral("Invalid"); }
QString empty(const settings::AppLocalizations& texts) { return texts.text(QStringLiteral("空"), QStringLiteral("Empty")); }
QString idleTimeoutRange(const settings::AppLocalizations& texts) {
    return texts.text(QStringLiteral("需在[4, 120]之间"), QStringLiteral("Need to be between 4 and 120"));
}

QString keepAliveRange(const settings::AppLocalizations& texts) {
    return texts.text(QStringLiteral("必须在2到60之间"), QStringLiteral("Need to be between 2 and 60"));
}

QString portRequired() { return QStringLiteral("Port is required"); }
QString mustNotBeNegative() { return QStringLiteral("Must be greater than 0"); }
QString mustBeLessThan(const QString& to) { return QStringLiteral("Must be less than ") + to; }
QString mustBeGreaterThan(const QString& from) { return QStringLiteral("Must be greater than ") + from; }
QString mustBeBiggerThan(qint32 minimum) { return QStringLiteral("Must be bigger than ") + QString::number(minimum); }

QString binaryRootCaNote(const settings::AppLocalizations& texts) {
    return texts.text(QStringLiteral("二进制证书（DER），保存时原样保留；清空或重新填写以替换"),
                      QStringLiteral("Binary (DER) certificate, kept as stored; clear or replace it to change it"));
}

} // namespace nodes::formtexts
