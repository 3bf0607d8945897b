#pragma once

#include <QObject>
#include <QPointer>

namespace ui {

// Keeps the mouse wheel from changing a value the user has not chosen to edit: over a drop-down,
// a spin box or a slider that the user has not focused by a click or a key the wheel scrolls the
// form around it instead, and the wheel never gives such an input the focus. The focus an editor
// gives its first stop as it opens is not the user's choice. Watches the whole application for as
// long as it lives.
class WheelGuard final : public QObject {
public:
    WheelGuard();
    ~WheelGuard() override;
    WheelGuard(const WheelGuard&) = delete;
    WheelGuard& operator=(const WheelGuard&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void noteChoice(QWidget& input, const QEvent& event);

    QPointer<QWidget> m_chosen;  // the input the user focused, while it keeps the focus
};

} // namespace ui
