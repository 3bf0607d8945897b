#include "DpiScaling.h"

namespace host {

namespace {
constexpr double kBaseDpi = 96.0;

int scaled(int value, double scale) { return static_cast<int>(value * scale); }
} // namespace

QRect scaleToDpi(const QRect& logical, int dpi) {
    const double scale = dpi / kBaseDpi;
    return QRect(scaled(logical.x(), scale), scaled(logical.y(), scale), scaled(logical.width(), scale),
                 scaled(logical.height(), scale));
}

} // namespace host
