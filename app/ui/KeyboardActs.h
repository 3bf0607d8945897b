#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace ui {

// Gives the keyboard every act of the pointer, in every view, for as long as it lives:
// - a widget that a tap acts on (the kit gives those the pointing hand: rows, tiles, cards) takes
//   the focus, and Space or Enter taps it in its middle;
// - in an item view, Space or Enter taps the current item where it stands;
// - Enter presses a focused button as Space does (outside dialogs Qt leaves Enter to them);
// - the Menu key and Shift+F10 open the focused widget's menu, as a secondary click on it (an
//   item view's current item) does;
// - Tab and Shift+Tab go in reading order (FocusOrder), whatever order the widgets were made in;
// - a focused control that disables itself while its act runs (connect) takes the focus back
//   once it is enabled again; meanwhile the focus rests on its window, so no further key lands
//   on the stop Qt handed it to;
// - when the focused widget goes with a rebuild of its form (a protocol changed, a menu's
//   choice), the focus goes to the widget of the same name and kind that replaced it, not where Qt
//   handed it (a tab bar, the window's first stop), unless the user or the program moved it since;
// - when a stacked widget turns from the page with the focus to one that had none, the focus
//   goes to the new page's first stop in reading order (Qt takes the first in order of making);
//   when it is handed to a widget hidden with its page (a page turned under an editor page), to
//   the first stop of what is shown in that page's place;
// - when the focused widget goes or is hidden by an act and nothing takes its place (an entry
//   deleted, a toast closed, a page left), the focus goes to the widget the user pressed or tapped
//   last that still stands, else to the stop nearest its place in reading order within what still shows
//   around it, not where Qt handed it (the window's first stop, the stop after in making order).
class KeyboardActs final : public QObject {
public:
    KeyboardActs();
    ~KeyboardActs() override;
    KeyboardActs(const KeyboardActs&) = delete;
    KeyboardActs& operator=(const KeyboardActs&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The focused widget as it can be found again once remade.
    struct Focused {
        QPointer<QWidget> widget;
        QString name;
        QByteArray kind;
        QPointer<QWidget> window;
        QList<QPointer<QWidget>> ancestors; // nearest first, up to (not including) the window
        QPoint at;                          // its top left in its window
    };

    bool keyPress(QWidget& widget, const QKeyEvent& key);
    void focusIn(QWidget& widget, Qt::FocusReason reason);
    void findReplacement();
    void restore(int triesLeft);
    void fallBack();
    void remember(QWidget& widget);
    void used(QWidget& widget);
    bool keyRelease(QWidget& widget, const QKeyEvent& key);

    QPointer<QWidget> m_pressed;    // the control last pressed by a key or a tap key
    QPointer<QWidget> m_tapping;    // the widget whose tap key is down
    QPointer<QWidget> m_disabled;   // the focused control that disabled itself
    QPointer<QWidget> m_handedTo;   // where Qt handed its focus
    QPointer<QWidget> m_turnedTo;   // the page a stacked widget turned to, the focus to be handed
    QPointer<QWidget> m_remembered; // the focus that page had when it was left
    Focused m_focused;
    Focused m_lost;                 // the focused widget that went, while its replacement is awaited
    QList<QPointer<QWidget>> m_trail; // the widgets pressed or tapped last, newest first
    QMetaObject::Connection m_watch;  // the focused widget's end
    bool m_restoring = false;
};

// Whether the pointer acts on the widget by a tap of its own (the kit's sign: the pointing hand).
bool isTappable(const QWidget& widget);

} // namespace ui
