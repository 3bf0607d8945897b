#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

#include <optional>

namespace platform {

struct ScreenArea {
    QRect available;  // logical pixels, without panels and docks
    bool primary = false;
    bool operator==(const ScreenArea&) const = default;
};

// The displays attached now and where the pointer is.
class Screens {
public:
    virtual ~Screens() = default;
    virtual QList<ScreenArea> screens() const = 0;
    virtual std::optional<QPoint> cursorPosition() const = 0;
};

} // namespace platform
