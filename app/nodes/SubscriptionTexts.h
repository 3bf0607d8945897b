#pragma once

#include <QString>
#include <QTimeZone>

#include <cstdint>

namespace settings {
class AppLocalizations;
}

namespace nodes {

// The last successful update of a subscription row: "Updated at Thursday, 08:00" (weekday and
// 24-hour time in the language's locale, in `zone`), or "Never updated" while it is 0: the core
// never fetched it, and the epoch would read as a real time.
QString subscriptionUpdatedText(std::int64_t lastSuccessUpdate, const settings::AppLocalizations& texts,
                                const QTimeZone& zone = QTimeZone::systemTimeZone());

// A try after the last good update that failed: "Last attempt failed: Saturday, 08:30", or
// empty when the last try worked (or none was made).
QString subscriptionFailedAttemptText(std::int64_t lastUpdate, std::int64_t lastSuccessUpdate,
                                      const settings::AppLocalizations& texts,
                                      const QTimeZone& zone = QTimeZone::systemTimeZone());

} // namespace nodes
