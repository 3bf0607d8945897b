/*
 * Shows a licence in a dialog or as a page, chosen by the window's width at the call, and words
 * the message for one that could not be loaded. The text is reflowed once, before the choice, so
 * both forms get the same text.
 */
#include "ShowLicense.h"

#include "FailureText.h"

#include "AppRoot.h"
#include "Card.h"
#include "DialogFrame.h"
#include "LicenceTexts.h"
#include "LicensePage.h"
#include "MakeChild.h"
#include "NearestNavigator.h"
#include "SnackBarQueue.h"

#include <QDialog>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace shell {

namespace {
// The bound itself is excluded: a width of 600 gives the page, 601 the dialog.
constexpr double kDialogAbove = 600;

void openDialog(AppRoot& root, const QString& name, const QString& text) {
    auto* dialog = ui::makeChild<QDialog>(&root);
    dialog->setObjectName(QStringLiteral("licenseDialog"));
    // Each call makes a new dialog under the root; without this the closed ones would stay until
    // the root goes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The frame's close button sits in the heading's row.
    ui::frameDialog(*dialog, *root.window(), name, root.texts());
    dialog->setFixedSize(500, 600);
    auto column = std::make_unique<QVBoxLayout>();
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    QLabel* title = ui::makePlainLabel(dialog, QStringLiteral("licenseTitle"));
    title->setProperty("cardTitle", true);
    title->setText(name);
    column->addWidget(title);
    auto* scroll = ui::makeChild<QScrollArea>(dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    QLabel* body = ui::makePlainLabel(scroll, QStringLiteral("licenseText"));
    body->setText(text);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The scroll area stretches a short label to its full height, where a QLabel would by default
    // centre the text vertically.
    body->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    dialog->setLayout(column.release());
    // Returns at once, so showLicense reports true while the dialog is still open.
    dialog->open();
}
} // namespace

bool showLicense(QWidget& place, const QString& name, const QString& licence) {
    AppRoot* root = findAppRoot(&place);
    if (!root) return false;
    const QString text = reflowLicence(licence);
    const std::optional<double> width = root->windowWidth().width();
    // An unknown width counts as narrow and leads to the page.
    if (width && *width > kDialogAbove) {
        openDialog(*root, name, text);
        return true;
    }
    return pushOnNearestNavigator(place, std::make_unique<LicensePage>(name, text, root->texts()));
}

void showLicenseFailure(settings::SnackBarQueue* snackBars, const settings::AppLocalizations& texts, const QString& error) {
    // Without a queue the failure is not shown.
    if (snackBars)
        snackBars->showSnackBar(settings::failureMessage(
            texts, texts.text(QStringLiteral("无法载入许可证"), QStringLiteral("Failed to load the license")), error));
}

} // namespace shell
