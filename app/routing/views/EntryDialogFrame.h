#pragma once

#include "AppLocalizations.h"

#include <QCoroTask>
#include <QPointer>

class QDialog;
class QPushButton;
class QVBoxLayout;

namespace routing {

// The frame the add dialogs share: the title "添加"/"Add", the fields' column, then
// "取消"/"Cancel" (closes with nothing) and "添加"/"Add", whose click the dialog checks itself.
struct EntryDialogFrame {
    QVBoxLayout* fields;
    QPushButton* add;
};
EntryDialogFrame buildEntryDialogFrame(QDialog& dialog, const settings::AppLocalizations& texts);

// Opens the dialog window-modal and completes once it is closed: true when it was accepted and
// still exists. The caller reads its result, then lets it go with deleteLater.
QCoro::Task<bool> openUntilClosed(QPointer<QDialog> dialog);

} // namespace routing
