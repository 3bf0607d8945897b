#pragma once

#include <QString>

namespace settings {
class AppLocalizations;
}

namespace routing {

enum class SetKind { smallDomain, largeDomain, smallIp, largeIp, app };

// A set is built-in by its stored name alone: it can be neither deleted nor renamed, and its
// small-set editor opens for viewing only. A user set under such a name counts as built-in too.
bool isBuiltInSet(SetKind kind, const QString& name);

// A stored set name (also the names of the proxy selector, the direct and the block target) as
// the user reads it; names without a translation are shown as stored.
QString displayNameOfSet(const QString& name, const settings::AppLocalizations& texts);

} // namespace routing
