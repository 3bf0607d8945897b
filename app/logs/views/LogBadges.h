#pragma once

#include "LogColors.h"

#include <QString>

namespace settings {
class AppLocalizations;
}

namespace logs {

struct Badge {
    QString text;
    ContainerColors colors;
};

// The badges in front of a row's text, made once per language and theme. A selector's badge
// shows its tag in the proxy colours; a node's its name in the theme's primary container colour.
struct LogBadges {
    Badge direct;
    Badge proxy;
    Badge reject;
    Badge status;
    ContainerColors selector;
    ContainerColors node;
    LogPalette palette;

    static LogBadges make(const settings::AppLocalizations& texts, const LogPalette& palette);
};

} // namespace logs
