#pragma once

#include <QString>

namespace settings {
class AppLocalizations;
}

namespace core {

// A built-in name (a set, the proxy selector, the direct and block targets, a preset router or
// DNS rule, a built-in DNS server) as the user reads it in the language. The stored name stays
// as it is; any other name, the user's own, is shown as stored.
QString displayNameOfBuiltIn(const QString& stored, const settings::AppLocalizations& texts);

} // namespace core
