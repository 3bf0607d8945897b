#pragma once

#include <QObject>

namespace ui {

// Keeps the mouse wheel from changing a value the user has not chosen to edit: over a drop-down,
// a spin box or a slider that lacks the keyboard focus the wheel scrolls the form around it
// instead, and the wheel never gives such an input the focus. Watches the whole application for
// as long as it lives.
class WheelGuard final : public QObject {
public:
    WheelGuard();
    ~WheelGuard() override;
    WheelGuard(const WheelGuard&) = delete;
    WheelGuard& operator=(const WheelGuard&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace ui
