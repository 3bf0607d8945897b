#pragma once

#include <QString>

namespace settings {
class AppLocalizations;
}

// Messages that several routing checks show, in both languages.
namespace routing::messages {

QString invalidIp(const settings::AppLocalizations& l);
QString invalidCidr(const settings::AppLocalizations& l);
QString invalidRegex(const settings::AppLocalizations& l);
QString domainTooLong(const settings::AppLocalizations& l);
QString spaceInEntry(const settings::AppLocalizations& l);
QString controlInEntry(const settings::AppLocalizations& l);
QString invalidUrl(const settings::AppLocalizations& l);
QString invalidAddress(const settings::AppLocalizations& l);
QString empty(const settings::AppLocalizations& l);
// A field left empty, named, so the refusal says what is missing.
QString addressEmpty(const settings::AppLocalizations& l);
QString poolEmpty(const settings::AppLocalizations& l);
QString nameEmpty(const settings::AppLocalizations& l);
QString setNameTaken(const settings::AppLocalizations& l);
QString setIncludesItself(const settings::AppLocalizations& l);
QString duplicateDnsServerName(const settings::AppLocalizations& l);

} // namespace routing::messages
