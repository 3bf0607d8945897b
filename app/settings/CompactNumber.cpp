#include "CompactNumber.h"

#include <cmath>
#include <vector>

namespace settings {
namespace {

struct Unit {
    double size;
    const char* suffix;
};

const std::vector<Unit>& unitsFor(const QString& localeName) {
    static const std::vector<Unit> en{{1e3, "K"}, {1e6, "M"}, {1e9, "B"}, {1e12, "T"}};
    static const std::vector<Unit> zh{{1e4, "万"}, {1e8, "亿"}, {1e12, "万亿"}};
    return localeName == QLatin1String("zh") ? zh : en;
}

} // namespace

QString compactNumber(qint64 count, const QString& localeName) {
    const std::vector<Unit>& units = unitsFor(localeName);
    const double magnitude = std::fabs(static_cast<double>(count));
    if (magnitude < units.front().size) return QString::number(count);

    std::size_t i = 0;
    while (i + 1 < units.size() && magnitude >= units[i + 1].size) ++i;
    double shown = 0;
    for (;;) {
        const double scaled = magnitude / units[i].size;
        shown = scaled >= 10 ? std::round(scaled) : std::round(scaled * 10) / 10;
        // 999,960 rounds to 1000K, which is written as the next unit.
        if (i + 1 < units.size() && shown * units[i].size >= units[i + 1].size) {
            ++i;
            continue;
        }
        break;
    }
    const QString digits = shown == std::floor(shown) ? QString::number(static_cast<qint64>(shown))
                                                      : QString::number(shown, 'f', 1);
    return (count < 0 ? QStringLiteral("-") : QString()) + digits + QString::fromUtf8(units[i].suffix);
}

} // namespace settings
