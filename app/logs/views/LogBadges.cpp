/*
 * Pairs the fixed badge texts with their palette colours in one value, so that rows and filter
 * chips can share the same look.
 */
#include "LogBadges.h"

#include "AppLocalizations.h"

namespace logs {

// The initialisers are positional and must follow the member order in LogBadges; swapping selector
// and node would still compile.
LogBadges LogBadges::make(const settings::AppLocalizations& t, const LogPalette& palette) {
    return LogBadges{Badge{t.text(QStringLiteral("直连"), QStringLiteral("Direct")), palette.direct},
                     Badge{t.text(QStringLiteral("代理"), QStringLiteral("Proxy")), palette.proxy},
                     Badge{t.text(QStringLiteral("拒绝"), QStringLiteral("Reject")), palette.error},
                     Badge{QStringLiteral("O"), palette.secondary},
                     palette.proxy,
                     palette.primary,
                     palette};
}

} // namespace logs
