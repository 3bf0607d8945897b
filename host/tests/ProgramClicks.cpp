/*
 * Drives the program's window through its own widgets, the way a user would. click and trigger run
 * the event loop for up to five seconds until their target turns up, then for another 100 ms so
 * that what they set off can appear. A missing target is recorded as a test failure that doesn't
 * stop the test, so a caller whose next step depends on this one must check the returned bool.
 */
#include "ProgramClicks.h"

#include "ProgramWindow.h"

#include "AppRoot.h"
#include "Navigator.h"

#include "TestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTabBar>

#include <gtest/gtest.h>

namespace host {

using namespace std::chrono_literals;
using engine::testing::processEventsFor;
using engine::testing::processEventsUntil;

QWidget* shownFocus() {
    QWidget* focus = QApplication::focusWidget();
    // A compound widget is the parent whose focus proxy is the focused child, so the climb follows
    // that link. QTabWidget's proxy is its tab bar, and stopping there keeps the whole tab widget
    // from being returned.
    while (focus && !qobject_cast<QTabBar*>(focus) && !focus->isWindow() && focus->parentWidget() &&
           focus->parentWidget()->focusProxy() == focus)
        focus = focus->parentWidget();
    return focus;
}

void go(ProgramWindow& program, const QString& location) {
    if (!program.root().navigator().go(location)) ADD_FAILURE() << "no page at " << location.toStdString();
    processEventsFor(100ms);
}

bool click(ProgramWindow& program, const QString& name) {
    QAbstractButton* button = nullptr;
    if (!processEventsUntil([&] { return (button = visibleNamed<QAbstractButton>(program.root(), name)); }, 5s)) {
        ADD_FAILURE() << "no button " << name.toStdString();
        return false;
    }
    button->click();
    processEventsFor(100ms);
    return true;
}

bool trigger(ProgramWindow& program, const QString& name) {
    QAction* action = nullptr;
    // The action is found whether or not its menu is open, so callers needn't open the menu first.
    if (!processEventsUntil([&] { return (action = program.root().findChild<QAction*>(name)); }, 5s)) {
        ADD_FAILURE() << "no menu item " << name.toStdString();
        return false;
    }
    action->trigger();
    // As a click on the entry does, the menu goes (an open menu would take every wheel turn).
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(top); menu && menu->isVisible()) menu->close();
    processEventsFor(100ms);
    return true;
}

} // namespace host
