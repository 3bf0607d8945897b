/*
 * Works out where each part of a log row goes and what it says, before anything is painted.
 * layoutRow walks from left to right: x is the left edge of the next part and moves past each part
 * and a gap, so the order of the steps is the order on screen. Repeated texts are fitted through
 * the caller's TextWidths cache, the main text by the local function without one.
 */
#include "LogRowLayout.h"

#include "ConnectionLogFilter.h"
#include "LogTexts.h"
#include "TextWidths.h"

#include "BuiltInNames.h"
#include "Validators.h"

#include <QFontMetrics>

#include <algorithm>

namespace logs {
namespace {

constexpr int kPadding = 8;
constexpr int kGap = 6;
constexpr int kBadgeHeight = 20;
constexpr int kBadgePadding = 6;
constexpr int kIconSize = 18;
constexpr int kNodeBadgeMinimum = 30;
constexpr int kCompactNodeBadgeMaximum = 80;
constexpr qsizetype kMeasuredText = TextWidths::kMeasuredText;

// The text as it is when it fits, else cut with an ellipsis. For the destinations, too many to
// keep.
QString fitted(const QString& text, const QFontMetrics& metrics, int width) {
    // Only the first 256 characters are measured, so a destination of 100,000 costs no more than
    // one of 256.
    const QString start = text.left(kMeasuredText);
    if (start.size() == text.size() && metrics.horizontalAdvance(start) <= width) return text;
    return metrics.elidedText(start, Qt::ElideRight, std::max(width, 0));
}

} // namespace

Badge entryBadge(const ConnectionLogEntry& entry, const RowContext& context) {
    const LogBadges& badges = *context.badges;
    if (entry.isDirect()) return badges.direct;
    if (context.showHandler) {
        // The name stored with the entry wins, then the lookup if one is set, then the bare tag.
        const QString name = entry.handlerName ? *entry.handlerName : context.nodeName ? context.nodeName(entry) : entry.tag;
        return Badge{name, badges.node};
    }
    if (entry.selectorTag == QString::fromUtf8(core::names::kProxySelector)) return badges.proxy;
    return Badge{entry.selectorTag, badges.selector};
}

RowLayout layoutRow(const ConnectionLogItem& item, const RowContext& context, TextWidths& widths, const QRect& rect) {
    const QFontMetrics& metrics = widths.metrics();
    RowLayout row;
    int x = rect.left() + kPadding;
    const int right = rect.right() - kPadding;
    const auto centred = [&](int width, int height) {
        return QRect(x, rect.top() + (rect.height() - height) / 2, width, height);
    };

    row.time = logTimeText(itemTime(item), context.compact);
    // The width comes from a pattern, not from this row's time, so the badges line up from row to
    // row.
    row.timeRect = centred(widths.advance(context.compact ? QStringLiteral("00:00") : QStringLiteral("00:00:00")),
                           metrics.height());
    // QRect::right() is the last pixel inside, hence the 1: a time at 8 that is 50 wide ends at
    // 57, and the badge starts at 64.
    x = row.timeRect.right() + 1 + kGap;

    QString appId;
    bool isNode = false;
    if (const auto* entry = std::get_if<ConnectionLogEntry>(&item)) {
        row.badge = entryBadge(*entry, context);
        isNode = context.showHandler && !entry->isDirect();
        row.problem = hasProblem(*entry);
        appId = entry->appId;
        row.text = entrySearchText(*entry);
    } else if (const auto* reject = std::get_if<RejectLogEntry>(&item)) {
        row.badge = context.badges->reject;
        appId = reject->appId;
        row.text = reject->shownAddress();
    } else {
        const auto& status = std::get<ConnectionStatusLogEntry>(item);
        row.badge = context.badges->status;
        row.text = connectionStatusText(status.status, *context.texts);
    }

    int badgeWidth = widths.advance(row.badge.text.left(kMeasuredText)) + 2 * kBadgePadding;
    if (isNode) {
        // A name 8 wide gives 8 + 12 = 20 and is raised to 30; an empty name keeps its bare
        // padding of 12.
        if (!row.badge.text.isEmpty()) badgeWidth = std::max(badgeWidth, kNodeBadgeMinimum);
        if (context.compact) badgeWidth = std::min(badgeWidth, kCompactNodeBadgeMaximum);
    }
    // This cap comes last and may undercut the minimum: with 40 left, a badge gets 20 at most. The
    // text is then fitted to what remains inside the padding.
    badgeWidth = std::min(badgeWidth, std::max(right - x, 0) / 2);
    row.badge.text = widths.fitted(row.badge.text, badgeWidth - 2 * kBadgePadding);
    row.badgeRect = centred(badgeWidth, kBadgeHeight);
    x = row.badgeRect.right() + 1 + kGap;

    const int tapStart = x;
    if (row.problem) {
        row.problemRect = centred(kIconSize, kIconSize);
        x = row.problemRect.right() + 1 + kGap;
    }
    if (context.showApp && !std::holds_alternative<ConnectionStatusLogEntry>(item)) {
        const QString name = core::executableNameFromPath(appId);
        if (!name.isEmpty()) {
            const int width = std::min(widths.advance(name.left(kMeasuredText)), std::max(right - x, 0) / 3);
            row.appName = widths.fitted(name, width);
            row.appRect = centred(width, metrics.height());
            x = row.appRect.right() + 1 + kGap;
        }
    }
    row.textRect = centred(std::max(right - x + 1, 0), metrics.height());
    row.text = fitted(row.text, metrics, row.textRect.width());

    // An entry opens from behind its badge to the row's edge, a rejection from anywhere in the
    // row. A status row keeps the empty rectangle.
    if (std::holds_alternative<ConnectionLogEntry>(item))
        row.tapRect = QRect(QPoint(tapStart, rect.top()), QPoint(rect.right(), rect.bottom()));
    else if (std::holds_alternative<RejectLogEntry>(item))
        row.tapRect = rect;
    return row;
}

} // namespace logs
