#pragma once

#include <QString>

namespace settings {
class AppLocalizations;
}

namespace nodes::formtexts {

// The messages the node form shows under its fields. Those with one text read the same in both
// languages.
QString nameReserved();
QString addressEmpty();
QString portEmpty();
QString invalidPort();
QString uuidEmpty();
QString invalidUuid();
QString alterIdEmpty();
QString alterIdInvalid();
QString passwordEmpty();
QString invalidNumber();
QString notAnInteger();
QString invalid();
QString empty(const settings::AppLocalizations& texts);
QString idleTimeoutRange(const settings::AppLocalizations& texts);
QString keepAliveRange(const settings::AppLocalizations& texts);
QString portRequired();
QString mustNotBeNegative();
QString mustBeLessThan(const QString& to);
QString mustBeGreaterThan(const QString& from);
QString mustBeBiggerThan(qint32 minimum);

// Shown in place of a Root CA that is not text (a DER certificate): the bytes stay as stored.
QString binaryRootCaNote(const settings::AppLocalizations& texts);

} // namespace nodes::formtexts
