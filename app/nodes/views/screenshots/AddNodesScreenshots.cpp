// Renders the add dialog on each of its three tabs, the failed-nodes list and a subscription
// update's failure detail offscreen, over a
// window 1000 wide (the dialog) and 500 wide (the page), in both languages, and saves each as
// <folder>/<name>-<width>-<language>.png.

#include "AddDialog.h"
#include "FailedNodesDialog.h"
#include "FailureDetailDialog.h"

#include "AppDatabase.h"
#include "OutboundRepository.h"

#include "Detach.h"
#include "EditorPageHost.h"
#include "MakeChild.h"
#include "SnackBarQueue.h"
#include "FakeClock.h"
#include "TestSupport.h"
#include "Theme.h"
#include "WindowWidthModel.h"

#include "SavePicture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>


namespace {

// A top-level window with what an EditorPlace refers to. The order of the members matters: pages
// needs stack and snackBars needs clock. They are destroyed in reverse, so root goes last and
// takes stack and home with it.
struct Window {
    Window(int width, settings::Language language) {
        const QPalette palette = ui::themePalette(false);
        // Set for the whole application, so widgets outside root get the same colours.
        QApplication::setPalette(palette);
        root.setAutoFillBackground(true);
        root.setStyleSheet(ui::themeStyleSheet(palette));
        root.setFont(ui::themeFont(language, QApplication::font()));
        stack->addWidget(home);
        root.resize(width, 800);
        // No layout ties the stack to root, so it has to be given the size itself.
        stack->resize(width, 800);
        root.show();
        // Nothing here connects the model to root's size, so both must be set to the same width.
        widthModel.setWidth(width);
        snackBars.attachHost();
    }

    // The place refers to this window's members, so an editor opened with it must be closed before
    // the Window is destroyed.
    nodes::EditorPlace place(settings::Language language) {
        return nodes::EditorPlace{root, widthModel, pages, snackBars, settings::AppLocalizations(language)};
    }

    // The first wait lets the editor appear, the second lets it lay itself out after the resize.
    // With a null pointer the whole window is taken, which is the case when no dialog was found.
    QPixmap grab(QWidget* shown) {
        engine::testing::processEventsFor(std::chrono::milliseconds(100));
        if (auto* dialog = root.findChild<QDialog*>(QStringLiteral("editorDialog"))) dialog->resize(500, 760);
        engine::testing::processEventsFor(std::chrono::milliseconds(50));
        return shown ? shown->grab() : root.grab();
    }

    QWidget root;
    QStackedWidget* stack = ui::makeChild<QStackedWidget>(&root);
    QWidget* home = ui::makeChild<QWidget>(stack);
    ui::WindowWidthModel widthModel;
    ui::StackedEditorPageHost pages{*stack};
    engine::testing::FakeClock clock;
    settings::SnackBarQueue snackBars{clock};
};

// For example, add-chain at width 500 in zh becomes add-chain-500-zh.png.
bool save(const QPixmap& picture, const QString& folder, const QString& name, int width, const char* language) {
    const QString file = QDir(folder).filePath(QStringLiteral("%1-%2-%3.png").arg(name).arg(width).arg(language));
    return engine::testing::savePicture(picture, file);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots/nodes");
    QDir().mkpath(folder);
    // Declared before the database, so the folder is removed after the database object is
    // destroyed.
    QTemporaryDir support;
    if (!support.isValid()) return 1;
    db::AppDatabase database(support.path(), db::silentEnvironment(support.path()));
    db::OutboundRepository repository(database);

    const struct {
        const char* name;
        settings::Language language;
    } languages[] = {{"en", settings::Language::en}, {"zh", settings::Language::zh}};
    // Indexed with the tab constants, so the order here must be theirs, starting at 0.
    const char* tabNames[] = {"add-node", "add-subscription", "add-chain"};

    int failures = 0;
    // Two widths, two languages and five pictures each (three tabs, two lists) make 20 files. A
    // failed save is counted and the run goes on.
    for (const int width : {1000, 500}) {
        for (const auto& language : languages) {
            for (int tab = nodes::kNodeTab; tab <= nodes::kChainTab; ++tab) {
                Window window(width, language.language);
                // The dialog's coroutine is left waiting for input while main goes on to take the
                // picture.
                engine::detach(nodes::showAddDialog(window.place(language.language),
                                                    nodes::ExistingNodeSources{repository, {}}, tab),
                               QStringLiteral("screenshot"));
                // The fields below, and the dialog passed to grab, are looked up before grab does
                // its own waiting, so the editor must exist by now.
                engine::testing::processEventsFor(std::chrono::milliseconds(50));
                if (tab == nodes::kSubscriptionTab) {
                    if (auto* name = window.root.findChild<QLineEdit*>(QStringLiteral("subscription.name")))
                        name->setText(QStringLiteral("Work"));
                    if (auto* link = window.root.findChild<QLineEdit*>(QStringLiteral("subscription.link")))
                        link->setText(QStringLiteral("https://sub.example.com/api/v1/client/subscribe?token=3f9c"));
                }
                if (!save(window.grab(window.root.findChild<QDialog*>(QStringLiteral("editorDialog"))), folder,
                          QString::fromLatin1(tabNames[tab]), width, language.name))
                    ++failures;
                // Clicks the first of the two buttons that is found, then stops, so the editor
                // closes while the window it refers to still exists.
                for (const char* close : {"editorCancel", "backButton"}) {
                    if (auto* button = window.root.findChild<QAbstractButton*>(QString::fromLatin1(close))) {
                        button->click();
                        break;
                    }
                }
                engine::testing::processEventsFor(std::chrono::milliseconds(20));
            }
            Window window(width, language.language);
            // Covers markup characters, a link of 608 characters without a break (8 for the scheme
            // and 600 letters) and a line that is no link.
            const QStringList lines{
                QStringLiteral("trojan://secret@t.example:70000#<b>x</b><img src=x>"),
                QStringLiteral("ss://Y2hhY2hhMjAtaWV0ZjpwYXNz@203.0.113.7:8388#stream cipher"),
                QStringLiteral("vmess://") + QString(600, QLatin1Char('A')),
                QStringLiteral("not a link at all"),
            };
            // This call returns the dialog itself, so it can be passed to grab directly at both
            // widths.
            QDialog& failed = nodes::showFailedNodesDialog(window.root, lines, settings::AppLocalizations(language.language));
            if (!save(window.grab(&failed), folder, QStringLiteral("failed-nodes"), width, language.name)) ++failures;
            failed.close();
            engine::testing::processEventsFor(std::chrono::milliseconds(20));
            nodes::SubscriptionFailures detail;
            detail.subscriptions = {
                {QStringLiteral("https://sub.example.com/api/v1/client/subscribe?token=3f9c"),
                 QStringLiteral("HTTP 404 Not Found")},
                {QStringLiteral("https://mirror.example.net/s/<b>team</b>"), QStringLiteral("no node in the body")}};
            // The same lines as in the picture before, converted to the string type this list
            // holds.
            for (const QString& line : lines) detail.nodes.append(line.toStdString());
            QDialog& failure = nodes::showFailureDetailDialog(window.root, detail, settings::AppLocalizations(language.language));
            if (!save(window.grab(&failure), folder, QStringLiteral("failure-detail"), width, language.name)) ++failures;
            failure.close();
            engine::testing::processEventsFor(std::chrono::milliseconds(20));
        }
    }
    return failures == 0 ? 0 : 1;
}
