/*
 * Opens a popup over the window with the given lines in one elided, read-only list that takes all
 * the height below the title.
 */
#include "FailedNodesDialog.h"

#include "FailureListPopup.h"

#include "MakeChild.h"

#include <QDialog>
#include <QListView>
#include <QStringListModel>
#include <QVBoxLayout>

namespace nodes {

namespace {
constexpr QSize kDialogSize{480, 420};
} // namespace

// The returned reference is good only until the dialog closes, since closing deletes it.
QDialog& showFailedNodesDialog(QWidget& window, const QStringList& lines, const settings::AppLocalizations& texts) {
    const FailureListPopup popup =
        makeFailureListPopup(window, QStringLiteral("failedNodesDialog"), kDialogSize, QStringLiteral("failedNodesTitle"),
                             texts.text(QStringLiteral("失败节点"), QStringLiteral("Failed nodes")), texts);
    QListView* list = makeFailureListView(popup.dialog, QStringLiteral("failedNodesList"));
    // The model is made as the list's child, so it goes when the dialog takes its list down.
    list->setModel(ui::makeChild<QStringListModel>(list, lines));
    popup.column->addWidget(list, 1);
    showCentred(*popup.dialog, window);
    return *popup.dialog;
}

} // namespace nodes
