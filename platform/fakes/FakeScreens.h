/*
 * Answers each screen query with whatever a public field holds at that moment, for callers to set
 * directly.
 */
#pragma once

#include "Screens.h"

namespace platform::fakes {

class FakeScreens final : public Screens {
public:
    QList<ScreenArea> screens() const override { return areas; }
    std::optional<QPoint> cursorPosition() const override { return cursor; }

    QList<ScreenArea> areas;
    std::optional<QPoint> cursor;
};

} // namespace platform::fakes
