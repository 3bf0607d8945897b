/*
 * Words the times of a subscription's last good update and of a later failed attempt. Both take
 * seconds since the epoch and share one formatter, so they read alike in the given language and
 * zone.
 */
#include "SubscriptionTexts.h"

#include "AppLocalizations.h"

#include <QDateTime>
#include <QLocale>

namespace nodes {

namespace {

QString dayAndTime(std::int64_t seconds, const settings::AppLocalizations& texts, const QTimeZone& zone) {
    // The locale supplies the weekday's name; the pattern itself fixes the 24-hour clock.
    return QLocale(texts.localeName())
        .toString(QDateTime::fromSecsSinceEpoch(seconds, zone), QStringLiteral("dddd, HH:mm"));
}

} // namespace

QString subscriptionUpdatedText(std::int64_t lastSuccessUpdate, const settings::AppLocalizations& texts,
                                const QTimeZone& zone) {
    if (lastSuccessUpdate == 0) return texts.text(QStringLiteral("从未更新"), QStringLiteral("Never updated"));
    return texts.text(QStringLiteral("更新于"), QStringLiteral("Updated at")) + QLatin1Char(' ') +
           dayAndTime(lastSuccessUpdate, texts, zone);
}

QString subscriptionFailedAttemptText(std::int64_t lastUpdate, std::int64_t lastSuccessUpdate,
                                      const settings::AppLocalizations& texts, const QTimeZone& zone) {
    // Equal times mean the last try was the good one. With a success at 100, a try at 200 is
    // reported and one at 100 is not.
    if (lastUpdate == 0 || lastUpdate <= lastSuccessUpdate) return {};
    return texts.text(QStringLiteral("上次尝试失败："), QStringLiteral("Last attempt failed: ")) +
           dayAndTime(lastUpdate, texts, zone);
}

} // namespace nodes
