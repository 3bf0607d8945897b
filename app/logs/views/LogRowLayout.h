#pragma once

#include "LogBadges.h"
#include "LogItems.h"

#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QString>

#include <functional>

namespace settings {
class AppLocalizations;
}

namespace logs {

class TextWidths;

// What a row is drawn with besides its item.
struct RowContext {
    const LogBadges* badges = nullptr;
    const settings::AppLocalizations* texts = nullptr;
    bool showApp = false;
    bool showHandler = false;
    bool compact = false;  // the list is narrower than 400
    // The name a node badge shows for an entry made without one: the tag until it is known.
    std::function<QString(const ConnectionLogEntry&)> nodeName;
    QPixmap problemIcon;
};

// Where each part of a row goes and what it says. Texts come from outside and are drawn as
// plain text, each cut to the room it has.
struct RowLayout {
    QString time;
    QRect timeRect;
    Badge badge;
    QRect badgeRect;
    bool problem = false;
    QRect problemRect;
    QString appName;
    QRect appRect;
    QString text;
    QRect textRect;
    QRect tapRect;  // empty for a row that opens nothing
};

inline constexpr int kLogRowHeight = 36;
// The compact list shows times without seconds and narrower node badges.
inline constexpr int kCompactListWidth = 400;

// Badges, applications and the time are measured through `widths`, set to the list's font.
RowLayout layoutRow(const ConnectionLogItem& item, const RowContext& context, TextWidths& widths, const QRect& rect);
// The badge an entry shows, by its tag, its selector and whether node names are shown.
Badge entryBadge(const ConnectionLogEntry& entry, const RowContext& context);

} // namespace logs
