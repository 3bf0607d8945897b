#pragma once

#include <QString>

namespace settings {
class AppLocalizations;
}

namespace nodes::formtexts {

// The messages the node form shows under its fields, in the language shown.
QString nameReserved(const settings::AppLocalizations& texts);
QString addressEmpty(const settings::AppLocalizations& texts);
QString portEmpty(const settings::AppLocalizations& texts);
QString invalidPort(const settings::AppLocalizations& texts);
QString uuidEmpty(const settings::AppLocalizations& texts);
QString invalidUuid(const settings::AppLocalizations& texts);
QString alterIdEmpty(const settings::AppLocalizations& texts);
QString alterIdInvalid(const settings::AppLocalizations& texts);
QString passwordEmpty(const settings::AppLocalizations& texts);
QString invalidNumber(const settings::AppLocalizations& texts);
QString notAnInteger(const settings::AppLocalizations& texts);
QString invalid(const settings::AppLocalizations& texts);
QString empty(const settings::AppLocalizations& texts);
QString idleTimeoutRange(const settings::AppLocalizations& texts);
QString keepAliveRange(const settings::AppLocalizations& texts);
QString portRequired(const settings::AppLocalizations& texts);
QString mustNotBeNegative(const settings::AppLocalizations& texts);
QString mustBeLessThan(const QString& to, const settings::AppLocalizations& texts);
QString mustBeGreaterThan(const QString& from, const settings::AppLocalizations& texts);
QString mustBeBiggerThan(qint32 minimum, const settings::AppLocalizations& texts);

// Shown in place of a Root CA that is not text (a DER certificate): the bytes stay as stored.
QString binaryRootCaNote(const settings::AppLocalizations& texts);

} // namespace nodes::formtexts
