#pragma once

#include "Screens.h"

namespace platform::linux {

// The screens as the Qt platform plugin reports them.
class QtScreens final : public Screens {
public:
    QList<ScreenArea> screens() const override;
    std::optional<QPoint> cursorPosition() const override;
};

} // namespace platform::linux
