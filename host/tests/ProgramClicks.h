#pragma once

#include <QString>
#include <QWidget>

namespace host {

class ProgramWindow;

// The first visible widget of that type and name under `under`.
template <typename T>
T* visibleNamed(QWidget& under, const QString& name) {
    for (T* found : under.findChildren<T*>(name))
        if (found->isVisible()) return found;
    return nullptr;
}

// The widget a user sees as focused: the spin box or drop-down rather than its line.
QWidget* shownFocus();

// The steps a user takes, each failing the test when it finds nothing to act on: a place of the
// navigation, a click on a visible button, a menu item's choice (which closes the open menus).
void go(ProgramWindow& program, const QString& location);
bool click(ProgramWindow& program, const QString& name);
bool trigger(ProgramWindow& program, const QString& name);

} // namespace host
