#pragma once

#include <QCoroTask>
#include <QString>

class QWidget;

namespace settings {
class AppLocalizations;
}

namespace ui {

// Asks before an action that cannot be taken back, in a modal dialog over `window`: `title` as
// its heading, `message` saying what will happen, "取消" / "Cancel" and a button named after the
// action, which Enter presses. True once that button was pressed; false when cancelled or closed
// any other way.
QCoro::Task<bool> confirmDialog(QWidget& window, QString title, QString message, QString action,
                                const settings::AppLocalizations& texts);

} // namespace ui
