// Renders the servers page offscreen, wide and narrow, in English and Chinese: the server grid
// and one server's page with live gauges fed by recorded samples. Saves each as
// <folder>/servers-<view>-<width>-<language>.png.

#include "FakeServerOperations.h"
#include "ServerGrid.h"
#include "ServerMonitorController.h"
#include "ServerPage.h"
#include "ServerRecords.h"
#include "ServerSecretStore.h"
#include "ServersPage.h"

#include "AppDatabase.h"
#include "DatabaseEnvironment.h"
#include "EditorPageHost.h"
#include "FakeClock.h"
#include "MakeChild.h"
#include "Manager.h"
#include "RunTask.h"
#include "SavePicture.h"
#include "SnackBarQueue.h"
#include "TestSupport.h"
#include "Theme.h"
#include "WindowWidthModel.h"
#include "fakes/FakeFilePicker.h"
#include "fakes/MemorySecureStore.h"

#include <QApplication>
#include <QDir>
#include <QStackedWidget>
#include <QTemporaryDir>

namespace {

using engine::testing::processEventsUntil;

struct Shown {
    QString name;
    QString address;
    std::optional<QString> country;
};

// Runs the event loop for 150 ms first, so that pending layout and painting are done before the
// widget is grabbed. False when the picture could not be saved.
bool save(QWidget& widget, const QString& file) {
    engine::testing::processEventsFor(std::chrono::milliseconds(150));
    return engine::testing::savePicture(widget.grab(), file);
}

} // namespace

// Fills a temporary database with five servers and then draws them in fresh windows. Two
// languages, two widths and two views give eight pictures. The server operations, the file picker,
// the secure store and the clock are fakes, so no real server is contacted. The exit code is 1
// when a picture failed.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshots/servers");
    QDir().mkpath(folder);
    // Declared before the database, so it is destroyed after it: the folder is removed once the
    // database is gone.
    QTemporaryDir dir;
    db::AppDatabase database(dir.path(), db::silentEnvironment(dir.path()));
    const db::AppDatabaseManagers managers(database);
    platform::fakes::MemorySecureStore store;
    servers::ServerSecretStore secrets(store);
    servers::ServerRecords records(managers, secrets);
    servers::testing::FakeServerOperations operations;
    platform::fakes::FakeFilePicker picker;
    engine::testing::FakeClock clock;
    settings::SnackBarQueue snackBars(clock);

    const std::vector<Shown> shown = {{"Tokyo", "203.0.113.10", "JP"},
                                      {"Frankfurt", "198.51.100.7", "DE"},
                                      {"Virginia", "vps-east.example.com", "US"},
                                      {"Home lab", "192.0.2.44", std::nullopt},
                                      {"Singapore", "203.0.113.200", "SG"}};
    // addServer() is given no country, so a second step sets it on the row with the id just
    // returned. Home lab has none and stands for a server without a country.
    for (const Shown& s : shown) {
        const auto id = engine::testing::runTask(
            records.addServer(s.name, s.address, db::AuthMethod::password, {.user = "ops", .password = "pw"}));
        const auto row = managers.sshServers().where([id](const auto& f) { return f.sshServerIdFilter(id); });
        engine::testing::runTask(row.updateMatching({.country = s.country}));
    }

    bool ok = true;
    for (const settings::Language language : {settings::Language::en, settings::Language::zh}) {
        const char* code = language == settings::Language::en ? "en" : "zh";
        const settings::AppLocalizations texts(language);
        const QPalette palette = ui::themePalette(false);
        QApplication::setPalette(palette);
        for (const int width : {1000, 500}) {
            QStackedWidget window;
            window.setStyleSheet(ui::themeStyleSheet(palette));
            window.setFont(ui::themeFont(language, QApplication::font()));
            window.resize(width, 640);
            ui::WindowWidthModel widthModel;
            widthModel.setWidth(width);
            ui::StackedEditorPageHost pages(window);
            servers::ServersPageServices services{
                database, secrets, records, operations, picker, snackBars,
                [](QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; },
                [&]() -> std::optional<servers::ServerViewPlace> {
                    return servers::ServerViewPlace{window, widthModel, pages, snackBars, texts};
                }};
            auto* page = ui::makeChild<servers::ServersPage>(&window, services, texts);
            window.addWidget(page);
            window.show();
            // Waits until the grid has a card for each stored server; grabbing earlier could show
            // it half filled.
            processEventsUntil([&] { return page->grid()->cards().size() == shown.size(); });
            const QString suffix = QStringLiteral("-%1-%2.png").arg(width).arg(QLatin1String(code));
            // An earlier failure is kept while the remaining pictures are still made.
            ok &= save(window, QDir(folder).filePath(QStringLiteral("servers-grid") + suffix));

            // The operations object is shared by all passes and may already hold streams of
            // earlier ones. Counting first tells when the new page has opened its own: with 1
            // stream before, the wait ends at 2, and back() is the new one.
            const std::size_t before = operations.streams.size();
            page->openServer(page->grid()->servers().at(0));
            processEventsUntil([&] { return operations.streams.size() > before; });
            operations.streams.back().messages.push(
                servers::testing::sample(37, 6200, 8000, 41, 80, 2450000, 18700000));
            // The pushed sample has to reach the monitor before the picture is taken, or the page
            // would be grabbed without its readings.
            processEventsUntil([&] {
                return std::holds_alternative<servers::ServerMonitorData>(page->serverPage()->monitor().state());
            });
            ok &= save(window, QDir(folder).filePath(QStringLiteral("servers-status") + suffix));
            page->closeServer();
            // Plain event processing can leave deleteLater() requests waiting, as app.exec() never
            // runs here; this carries them out before the window is destroyed.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    return ok ? 0 : 1;
}
