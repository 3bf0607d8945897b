#include "ServerStatusFigures.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace servers {
namespace {

// std::lround rounds halves away from zero, as the card's texts do.
std::int64_t rounded(double value) { return std::lround(value); }

double clampedFraction(double value) { return std::clamp(value, 0.0, 1.0); }

// A server's figures can pass their total by any amount: a text past what an int holds says the
// most it holds rather than a wrapped, even negative, number.
int shownPercent(double exact) {
    return static_cast<int>(rounded(std::min(exact, static_cast<double>(std::numeric_limits<int>::max()))));
}

GaugeFigure share(std::uint32_t used, std::uint32_t total) {
    if (total == 0) return {};
    const double exact = static_cast<double>(used) / static_cast<double>(total) * 100.0;
    return {shownPercent(exact), clampedFraction(exact / 100.0)};
}

} // namespace

QString formatByteRate(std::int64_t n) {
    if (n < 1000) return QStringLiteral("%1 B").arg(n);
    if (n < 1000000) return QStringLiteral("%1 KB").arg(rounded(static_cast<double>(n) / 1000.0));
    if (n >= 1000000000) return QStringLiteral("%1 GB").arg(QString::number(static_cast<double>(n) / 1e9, 'f', 1));
    const double megabytes = static_cast<double>(n) / 1e6;
    if (megabytes >= 10) return QStringLiteral("%1 MB").arg(rounded(megabytes));
    return QStringLiteral("%1 MB").arg(QString::number(megabytes, 'f', 1));
}

GaugeLevel gaugeLevel(int percent) {
    if (percent > 79) return GaugeLevel::high;
    if (percent > 49) return GaugeLevel::raised;
    return GaugeLevel::low;
}

ServerStatusFigures statusFigures(const x::api::MonitorServerResponse& sample) {
    ServerStatusFigures figures;
    figures.cpu = {shownPercent(sample.cpu()), clampedFraction(sample.cpu() / 100.0)};
    figures.memory = share(sample.usedmemory(), sample.totalmemory());
    figures.storage = share(sample.useddisk(), sample.totaldisk());
    return figures;
}

} // namespace servers
