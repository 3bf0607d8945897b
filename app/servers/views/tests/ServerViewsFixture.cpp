#include "ServerViewsFixture.h"

#include "DatabaseEnvironment.h"
#include "MakeChild.h"
#include "RunTask.h"
#include "TestSupport.h"

namespace servers::testing {

ServerViewsFixture::ServerViewsFixture()
    : database(std::make_unique<db::AppDatabase>(dir.path(), db::silentEnvironment(dir.path()))),
      managers(std::make_unique<db::AppDatabaseManagers>(*database)),
      records(std::make_unique<ServerRecords>(*managers, secrets)),
      pages(std::make_unique<ui::StackedEditorPageHost>(window)) {
    snackBars.attachHost();
    window.addWidget(ui::makeChild<QWidget>(&window));
    setWindowWidth(800);
}

ServerViewsFixture::~ServerViewsFixture() {
    // Views made by a test go before the services they use.
    while (window.count() > 0) {
        // removeWidget() takes the page off the stack without deleting it; the unique_ptr then
        // does so at the end of each turn.
        QWidget* page = window.widget(0);
        window.removeWidget(page);
        std::unique_ptr<QWidget> owned(page);
    }
    engine::testing::processEventsFor();
}

void ServerViewsFixture::setWindowWidth(int w) {
    window.resize(w, 600);
    // The views are told the width through this object, separately from the window's real size, so
    // both are set together.
    width.setWidth(w);
}

ServersPageServices ServerViewsFixture::services() {
    return ServersPageServices{
        *database, secrets, *records, operations, picker, snackBars,
        [](QString) -> QCoro::Task<std::optional<QString>> { co_return std::optional<QString>("US"); },
        [this]() -> std::optional<ServerViewPlace> {
            return ServerViewPlace{window, width, *pages, snackBars, texts()};
        },
        [this](QWidget&, QString, QString question, QString, const settings::AppLocalizations&) -> QCoro::Task<bool> {
            questions.append(question);
            co_return answer;
        }};
}

db::SshServer ServerViewsFixture::addServer(const QString& name, const QString& address, std::optional<QString> country,
                                            SshServerSecrets record) {
    const auto id = engine::testing::runTask(records->addServer(name, address, db::AuthMethod::password, record));
    // ServerRecords::addServer takes no country, so it is written by a second update. The row is
    // read back after that and includes it.
    if (country) {
        const auto row = managers->sshServers().where([id](const auto& f) { return f.sshServerIdFilter(id); });
        engine::testing::runTask(row.updateMatching({.country = country}));
    }
    for (const auto& row : serverRows())
        if (row.id == id) return row;
    // Reached only if the new row is not found; the caller then gets a default row.
    return {};
}

QList<db::SshServer> ServerViewsFixture::serverRows() {
    return engine::testing::runTask(managers->sshServers().fetchAll());
}

QString ServerViewsFixture::snackText() const {
    const auto current = snackBars.current();
    return current ? current->text : QString();
}

} // namespace servers::testing
