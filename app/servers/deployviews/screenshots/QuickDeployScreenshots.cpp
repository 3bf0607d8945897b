// Renders the quick deployment section while a deployment runs, and its confirmation as the
// dialog (window 1000 wide) and as the page (500 wide), in both languages, and saves each as
// <folder>/<name>-<width>-<language>.png.

#include "DeploymentTracker.h"
#include "QuickDeploySection.h"
#include "RunQuickDeploy.h"

#include "Detach.h"
#include "EditorPageHost.h"
#include "MakeChild.h"
#include "SavePicture.h"
#include "TestSupport.h"
#include "Theme.h"
#include "WindowWidthModel.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// A themed top-level window with a stack to host editor pages. The members are built in order, as
// the stack needs the root and the page host needs the stack, and the constructor body then styles
// and sizes them.
struct Window {
    Window(int width, settings::Language language) {
        const QPalette palette = ui::themePalette(false);
        // Applies to the whole application, so widgets outside the root, such as a dialog, get the
        // same colours.
        QApplication::setPalette(palette);
        root.setAutoFillBackground(true);
        root.setStyleSheet(ui::themeStyleSheet(palette));
        root.setFont(ui::themeFont(language, QApplication::font()));
        stack->addWidget(home);
        root.resize(width, 700);
        // The root has no layout, so the stack must be sized by itself.
        stack->resize(width, 700);
        root.show();
        // The model doesn't watch the window here; this value is what decides the columns and
        // whether the confirmation is a dialog or a page.
        widthModel.setWidth(width);
    }
    QWidget root;
    QStackedWidget* stack = ui::makeChild<QStackedWidget>(&root);
    QWidget* home = ui::makeChild<QWidget>(stack);
    ui::WindowWidthModel widthModel;
    ui::StackedEditorPageHost pages{*stack};
};

bool save(const QPixmap& picture, const QString& folder, const QString& name, int width, const char* language) {
    // Gives names such as quick-deploy-1000-en.png.
    const QString file = QDir(folder).filePath(QStringLiteral("%1-%2-%3.png").arg(name).arg(width).arg(language));
    return engine::testing::savePicture(picture, file);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Without an argument the folder is relative to the working directory.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots/servers");
    QDir().mkpath(folder);
    const struct {
        const char* name;
        settings::Language language;
    } languages[] = {{"en", settings::Language::en}, {"zh", settings::Language::zh}};

    int failures = 0;
    for (const auto& language : languages) {
        const settings::AppLocalizations texts(language.language);
        // One width on each side of the limit of 600; with two languages and two pictures per pass
        // this makes eight files.
        for (const int width : {1000, 500}) {
            Window window(width, language.language);
            servers::DeploymentTracker tracker;
            // Added before the section is built with the same id, so it starts with the spinner
            // and Cancel visible.
            tracker.add(1);
            auto* section = ui::makeChild<servers::QuickDeploySection>(window.home, 1, tracker, window.widthModel,
                                                                       nullptr, texts);
            // Nothing lays out the home widget, so the section is placed by hand; at 1000 its
            // tiles are (1000 - 32 - 30) / 4 = 234 wide.
            section->setGeometry(0, 16, width, 220);
            section->show();
            engine::testing::processEventsFor(std::chrono::milliseconds(50));
            if (!save(window.root.grab(QRect(0, 0, width, 260)), folder, QStringLiteral("quick-deploy"), width,
                      language.name))
                ++failures;

            // The confirmation waits for an answer that no one gives here, so it runs detached
            // while the event loop is pumped for the picture.
            engine::detach(servers::confirmDeployment(window.root, window.widthModel, window.pages,
                                                      servers::quickDeployPresets().front(), texts),
                           QStringLiteral("screenshot"));
            engine::testing::processEventsFor(std::chrono::milliseconds(100));
            auto* dialog = window.root.findChild<QDialog*>(QStringLiteral("editorDialog"));
            engine::testing::processEventsFor(std::chrono::milliseconds(50));
            // At 500 no dialog is found and the page fills the stack, so the whole window is
            // grabbed instead.
            if (!save(dialog ? dialog->grab() : window.root.grab(), folder, QStringLiteral("quick-deploy-confirm"),
                      width, language.name))
                ++failures;
            // Answers the dialog with a no and lets the coroutine finish while the window and
            // texts it refers to still exist.
            if (dialog) dialog->reject();
            engine::testing::processEventsFor(std::chrono::milliseconds(20));
        }
    }
    // A failed save doesn't stop the others, but the exit code reports it.
    return failures == 0 ? 0 : 1;
}
