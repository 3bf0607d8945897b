#pragma once

#include "x/common/geo/geo.pb.h"
#include "x/router.pb.h"

#include <QString>

#include <optional>

namespace settings {
class AppLocalizations;
}

namespace routing {

// A domain to add, or the reason it cannot be. Neither is set for blank text: nothing to add.
struct DomainEntryCheck {
    std::optional<x::common::geo::Domain> domain;
    std::optional<QString> error;
};

// One domain matcher from a typed text, for set entries and rule conditions alike. The text is
// trimmed; a blank one adds nothing, since an empty keyword would match every domain. White
// space or a control character inside is refused: no domain holds one, and a pasted list
// must not become one entry. A Regex
// must compile in RE2, the linear-time engine, else "Invalid regular expression": the running
// core would refuse it, and that failure stops the core. Any other entry longer than a domain
// name can be (253 characters, or a label over 63) is refused with "Domain too long".
DomainEntryCheck checkDomainEntry(x::common::geo::Domain::Type type, const QString& text,
                                  const settings::AppLocalizations& texts);

// An application matcher to add, or the reason it cannot be; neither for blank text. Spaces
// inside are kept (paths have them), control characters and other white space are refused.
struct AppEntryCheck {
    std::optional<x::AppId> app;
    std::optional<QString> error;
};
AppEntryCheck checkAppEntry(x::AppId::Type type, const QString& text, const settings::AppLocalizations& texts);

// One application matcher, its value as typed (matching ignores case); none for blank text,
// which as a keyword would match every application.
std::optional<x::AppId> appEntry(x::AppId::Type type, const QString& text);

} // namespace routing
