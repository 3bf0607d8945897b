#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

namespace ui {

class FocusRing;

// Set on the stop an editor focuses as it opens: it is ringed like a text field, so the user
// sees where the keyboard goes.
inline constexpr char kFirstStopProperty[] = "firstStop";

// Keeps the keyboard focus moving and seen in every view, for as long as it lives. A ring in the
// theme's primary colour around the focused widget (a tab bar's current tab), drawn above the
// rest of its window, shows where it is: focus that a click gave shows none (the click shows
// where it went), focus by Tab, a shortcut or the program does. Focus handed on because a click
// took the focused widget away (a pane replaced under the pointer), or given in the clicked window
// by what the click opened, shows none either, unless it lands in a text field. Tab leaves a
// text area as it leaves a line, so no form holds the keyboard.
class KeyboardFocus final : public QObject {
public:
    KeyboardFocus();
    ~KeyboardFocus() override;
    KeyboardFocus(const KeyboardFocus&) = delete;
    KeyboardFocus& operator=(const KeyboardFocus&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QPointer<QWidget> m_target;
    // The widget that last lost the focus, and whether the last input was the mouse's.
    QPointer<QWidget> m_left;
    bool m_pointerInput = false;
    QPointer<QWidget> m_pressedWindow;  // the window of the last press
    QPointer<FocusRing> m_ring;
    bool m_shown = false;
    QTimer m_pending;
};

} // namespace ui
