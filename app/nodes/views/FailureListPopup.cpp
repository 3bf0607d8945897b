/*
 * Holds what the failure popups share: a framed dialog with a title, a read-only list, and placing
 * over the window. A caller makes the popup, adds its own widgets to the returned column, and
 * calls showCentred last, since nothing is visible before that.
 */
#include "FailureListPopup.h"

#include "Card.h"
#include "DialogFrame.h"
#include "MakeChild.h"

#include <QDialog>
#include <QLabel>
#include <QListView>
#include <QVBoxLayout>

namespace nodes {

// Both returned pointers belong to the dialog and dangle once it closes, as closing deletes it.
FailureListPopup makeFailureListPopup(QWidget& window, const QString& objectName, QSize size,
                                      const QString& titleObjectName, const QString& title,
                                      const settings::AppLocalizations& texts) {
    auto* dialog = ui::makeChild<QDialog>(&window);
    dialog->setObjectName(objectName);
    ui::frameDialog(*dialog, window, title, texts);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->resize(size);
    auto* column = ui::makeChild<QVBoxLayout>(dialog);
    column->setContentsMargins(20, 20, 20, 20);
    auto* heading = ui::makePlainLabel(dialog, titleObjectName);
    heading->setText(title);
    column->addWidget(heading);
    return {dialog, column};
}

QListView* makeFailureListView(QWidget* parent, const QString& objectName) {
    auto* list = ui::makeChild<QListView>(parent);
    list->setObjectName(objectName);
    // With uniform sizes the view measures one row and reuses its height, so a long list opens
    // without measuring every entry.
    list->setUniformItemSizes(true);
    list->setWordWrap(false);
    list->setTextElideMode(Qt::ElideRight);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    return list;
}

// The position comes from the dialog's current size, so resize it first. A dialog of 480 by 420
// has its corner 240 left of and 210 above the window's centre.
void showCentred(QDialog& dialog, QWidget& window) {
    const QPoint centre = window.mapToGlobal(window.rect().center());
    dialog.move(centre - QPoint(dialog.width() / 2, dialog.height() / 2));
    dialog.show();
}

} // namespace nodes
