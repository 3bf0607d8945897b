#pragma once

#include <QString>

namespace settings {

// A count in the short compact form of the language: "1.5K", "12K", "3M" in English, "1.5万",
// "2亿" in Chinese. Counts below the first unit (1,000; 10,000 in Chinese) stay plain digits.
// Below ten units one decimal is kept, above that the count is rounded to whole units.
QString compactNumber(qint64 count, const QString& localeName);

} // namespace settings
