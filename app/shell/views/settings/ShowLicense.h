#pragma once

#include <QString>

class QWidget;

namespace settings {
class AppLocalizations;
class SnackBarQueue;
}

namespace shell {

// Shows one licence from a place in a root view: in a 500 by 600 dialog when the window is wider
// than 600, else as a page on the nearest navigator, reflowed to the column. False when there is
// no root to show it in.
bool showLicense(QWidget& place, const QString& name, const QString& licence);
// "Failed to load the license", what the error means and the error below it.
void showLicenseFailure(settings::SnackBarQueue* snackBars, const settings::AppLocalizations& texts, const QString& error);

} // namespace shell
