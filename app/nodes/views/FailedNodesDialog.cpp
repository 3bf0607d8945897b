#include "FailedNodesDialog.h"

#include "Card.h"
#include "MakeChild.h"

#include <QDialog>
#include <QLabel>
#include <QListView>
#include <QStringListModel>
#include <QVBoxLayout>

namespace nodes {

namespace {
constexpr QSize kDialogSize{480, 420};
} // namespace

QDialog& showFailedNodesDialog(QWidget& window, const QStringList& lines, const settings::AppLocalizations& texts) {
    auto* dialog = ui::makeChild<QDialog>(&window);
    dialog->setObjectName(QStringLiteral("failedNodesDialog"));
    // A popup: a click anywhere outside closes it, as Escape does.
    dialog->setWindowFlags(Qt::Popup);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->resize(kDialogSize);
    auto column = std::make_unique<QVBoxLayout>();
    column->setContentsMargins(20, 20, 20, 20);
    auto* title = ui::makePlainLabel(dialog, QStringLiteral("failedNodesTitle"));
    title->setText(texts.text(QStringLiteral("失败节点"), QStringLiteral("Failed nodes")));
    column->addWidget(title);
    auto* list = ui::makeChild<QListView>(dialog);
    list->setObjectName(QStringLiteral("failedNodesList"));
    // One line per row, all of one height: the view lays out only what it shows.
    list->setUniformItemSizes(true);
    list->setWordWrap(false);
    list->setTextElideMode(Qt::ElideRight);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setModel(ui::makeChild<QStringListModel>(list, lines));
    column->addWidget(list, 1);
    dialog->setLayout(column.release());
    const QPoint centre = window.mapToGlobal(window.rect().center());
    dialog->move(centre - QPoint(kDialogSize.width() / 2, kDialogSize.height() / 2));
    dialog->show();
    return *dialog;
}

} // namespace nodes
