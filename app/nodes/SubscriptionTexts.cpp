#include "SubscriptionTexts.h"

#include "AppLocalizations.h"

#include <QDateTime>
#include <QLocale>

namespace nodes {

QString subscriptionUpdatedText(std::int64_t lastSuccessUpdate, const settings::AppLocalizations& texts,
                                const QTimeZone& zone) {
    if (lastSuccessUpdate == 0) return texts.text(QStringLiteral("从未更新"), QStringLiteral("Never updated"));
    const QDateTime time = QDateTime::fromSecsSinceEpoch(lastSuccessUpdate, zone);
    const QString when = QLocale(texts.localeName()).toString(time, QStringLiteral("dddd, HH:mm"));
    return texts.text(QStringLiteral("更新于"), QStringLiteral("Updated at")) + QLatin1Char(' ') + when;
}

} // namespace nodes
