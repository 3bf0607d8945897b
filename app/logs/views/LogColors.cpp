/*
 * Derives the log's badge and text colours from a few seed colours and the widget theme. A seed
 * goes from sRGB to Lab, keeps its hue, gets a new lightness, and comes back with the highest
 * chroma that sRGB can still show. logPalette runs this for each colour family, after choosing
 * light or dark tones from the window colour.
 */
#include "LogColors.h"

#include <QPalette>

#include <algorithm>
#include <cmath>
#include <optional>

namespace logs {
namespace {

// CIE L*a*b* under D65: L* is the tone a colour scheme speaks of.
struct Lab {
    double l, a, b;
};

// The limit between the cube root and the straight segment near black. Both give 6/29 there, so
// labF has no jump, and kKappa * kEpsilon is exactly 8, the same limit expressed as L*.
constexpr double kEpsilon = 216.0 / 24389.0;
constexpr double kKappa = 24389.0 / 27.0;
constexpr double kWhite[3] = {0.95047, 1.0, 1.08883};

double toLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double fromLinear(double c) { return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055; }
double labF(double t) { return t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16.0) / 116.0; }
double labFInverse(double f) {
    const double cube = f * f * f;
    return cube > kEpsilon ? cube : (116.0 * f - 16.0) / kKappa;
}

Lab labOf(const QColor& color) {
    const double r = toLinear(color.redF()), g = toLinear(color.greenF()), b = toLinear(color.blueF());
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / kWhite[0];
    const double y = (0.2126 * r + 0.7152 * g + 0.0722 * b) / kWhite[1];
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / kWhite[2];
    const double fx = labF(x), fy = labF(y), fz = labF(z);
    // Dividing by the white point above makes white come out at about L* 100 with a and b near 0,
    // so greys have almost no chroma.
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

// The colour, or none when it lies outside what sRGB can show.
std::optional<QColor> colorOf(const Lab& lab) {
    const double fy = (lab.l + 16.0) / 116.0;
    const double fx = fy + lab.a / 500.0;
    const double fz = fy - lab.b / 200.0;
    const double x = labFInverse(fx) * kWhite[0];
    const double y = (lab.l > kKappa * kEpsilon ? fy * fy * fy : lab.l / kKappa) * kWhite[1];
    const double z = labFInverse(fz) * kWhite[2];
    const double rgb[3] = {3.2406 * x - 1.5372 * y - 0.4986 * z, -0.9689 * x + 1.8758 * y + 0.0415 * z,
                           0.0557 * x - 0.2040 * y + 1.0570 * z};
    double out[3];
    for (int i = 0; i < 3; ++i) {
        // The small tolerance absorbs rounding in the matrices: white's green comes out at about
        // 1.00008 and would otherwise count as outside sRGB.
        if (rgb[i] < -1e-4 || rgb[i] > 1.0001) return std::nullopt;
        out[i] = std::clamp(fromLinear(std::clamp(rgb[i], 0.0, 1.0)), 0.0, 1.0);
    }
    return QColor::fromRgbF(static_cast<float>(out[0]), static_cast<float>(out[1]), static_cast<float>(out[2]));
}

// Material's error seed and the reject badge's family.
const QColor kErrorSeed(0xB3, 0x26, 0x1E);
const QColor kDirectSeed(0xEE, 0x34, 0x8B);
const QColor kProxySeed(0x30, 0xE1, 0x2E);

// A window colour of #202020 has lightness 0.125 and counts as dark.
bool isDarkTheme(const QPalette& theme) { return theme.color(QPalette::Window).lightnessF() < 0.5; }

} // namespace

// Bisects the chroma between 0 and the seed's own, or minimumChroma if that is larger. A chroma
// that can be shown raises low, one that cannot lowers high, so best holds the strongest colour
// found so far. Starting from 48, 24 halvings leave a gap of about 0.000003.
QColor seedTone(const QColor& seed, double tone, double minimumChroma) {
    const Lab lab = labOf(seed);
    const double hue = std::atan2(lab.b, lab.a);
    double high = std::max(std::hypot(lab.a, lab.b), minimumChroma);
    double low = 0;
    // The most colourful shade of the hue at this tone that the screen can show.
    std::optional<QColor> best = colorOf({tone, 0, 0});
    for (int step = 0; step < 24; ++step) {
        const double chroma = (low + high) / 2;
        if (auto color = colorOf({tone, chroma * std::cos(hue), chroma * std::sin(hue)})) {
            best = color;
            low = chroma;
        } else {
            high = chroma;
        }
    }
    // The loop only approaches high, so a seed whose full chroma fits is tried once more at
    // exactly that value.
    if (auto full = colorOf({tone, high * std::cos(hue), high * std::sin(hue)})) best = full;
    return best.value_or(QColor(Qt::gray));
}

ContainerColors seedContainerColors(const QColor& seed, bool dark) {
    // The minimum of 48 lifts dull seeds: one with chroma 20 is searched from 48 downwards.
    return dark ? ContainerColors{seedTone(seed, 30, 48), seedTone(seed, 90, 48)}
                : ContainerColors{seedTone(seed, 90, 48), seedTone(seed, 10, 48)};
}

LogPalette logPalette(const QPalette& theme) {
    const bool dark = isDarkTheme(theme);
    const QColor primary = theme.color(QPalette::Highlight);
    // No minimum chroma here, so a muted highlight stays muted; HSL form lets the saturation be
    // capped at 0.25 below.
    const auto muted = [&](double tone) { return seedTone(primary, tone, 0).toHsl(); };
    ContainerColors secondary{muted(dark ? 30 : 90), muted(dark ? 90 : 10)};
    // A secondary family keeps the hue with little colour.
    for (QColor* color : {&secondary.container, &secondary.onContainer})
        *color = QColor::fromHslF(color->hslHueF(), std::min(color->hslSaturationF(), 0.25f), color->lightnessF());
    return LogPalette{seedContainerColors(kDirectSeed, dark),
                      seedContainerColors(kProxySeed, dark),
                      seedContainerColors(primary, dark),
                      secondary,
                      seedContainerColors(kErrorSeed, dark),
                      seedTone(primary, dark ? 80 : 40, 48),
                      seedTone(kErrorSeed, dark ? 80 : 40, 48)};
}

} // namespace logs
