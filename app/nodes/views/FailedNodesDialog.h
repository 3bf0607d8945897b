#pragma once

#include "AppLocalizations.h"

#include <QStringList>

class QDialog;
class QWidget;

namespace nodes {

// "Failed nodes": the lines the core could not read, one plain row each, cut to the width with
// an ellipsis. Rows are drawn only when scrolled into view, so thousands open at once. No
// buttons; a click outside or Escape closes it. Deletes itself when closed.
QDialog& showFailedNodesDialog(QWidget& window, const QStringList& lines, const settings::AppLocalizations& texts);

} // namespace nodes
