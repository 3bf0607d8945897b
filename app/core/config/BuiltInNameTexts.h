#pragma once

#include <QString>

namespace settings {
class AppLocalizations;
}

namespace core {

// What a name names: a set (also the proxy selector, the direct and block targets), a router or
// DNS rule, a DNS server.
enum class BuiltInName { set, rule, dnsServer };

// A built-in name of its kind as the user reads it in the language. The stored name stays as it
// is; any other name, the user's own, is shown as stored, also where it equals a built-in name of
// another kind (a set named as a preset rule is).
QString displayNameOfBuiltIn(BuiltInName kind, const QString& stored, const settings::AppLocalizations& texts);

} // namespace core
