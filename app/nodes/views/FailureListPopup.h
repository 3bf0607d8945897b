#pragma once

#include <QSize>
#include <QString>

class QDialog;
class QListView;
class QVBoxLayout;
class QWidget;

namespace settings {
class AppLocalizations;
}

namespace nodes {

// The frame the failure lists share: a dialog in the kit's frame over the dimmed window, closed
// by its close button or Escape and deleted on close, with its title on top.
struct FailureListPopup {
    QDialog* dialog;
    QVBoxLayout* column;
};
FailureListPopup makeFailureListPopup(QWidget& window, const QString& objectName, QSize size,
                                      const QString& titleObjectName, const QString& title,
                                      const settings::AppLocalizations& texts);

// A list of plain one-height rows that only shows: no wrapping (long lines end in an ellipsis),
// no horizontal scrolling, editing or selection. The view lays out only the rows it shows.
QListView* makeFailureListView(QWidget* parent, const QString& objectName);

// Centred over the window, then shown.
void showCentred(QDialog& dialog, QWidget& window);

} // namespace nodes
