#pragma once

#include "FakeServerOperations.h"
#include "ServersPageServices.h"

#include "AppDatabase.h"
#include "CapturedLog.h"
#include "EditorPageHost.h"
#include "FakeClock.h"
#include "Manager.h"
#include "ServerRecords.h"
#include "ServerSecretStore.h"
#include "SnackBarQueue.h"
#include "WindowWidthModel.h"
#include "fakes/FakeFilePicker.h"
#include "fakes/MemorySecureStore.h"

#include <QStackedWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace servers::testing {

// A real database in a fresh folder, the in-memory secure store, recorded server operations and
// a window of a chosen width with its page host, for the server views.
class ServerViewsFixture : public ::testing::Test {
protected:
    ServerViewsFixture();
    ~ServerViewsFixture() override;

    ServersPageServices services();
    settings::AppLocalizations texts() const { return settings::AppLocalizations(language); }
    // Below 600 the views open pages over the window; else dialogs and in-page views.
    void setWindowWidth(int width);
    db::SshServer addServer(const QString& name, const QString& address, std::optional<QString> country = {},
                            SshServerSecrets record = {.user = "ops", .password = "pw"});
    QList<db::SshServer> serverRows();
    QString snackText() const;
    // Confirms the next shutdown question with this answer, and records the questions.
    bool answer = true;
    QStringList questions;

    QTemporaryDir dir;
    engine::testing::CapturedLog log;
    engine::testing::FakeClock clock;
    settings::SnackBarQueue snackBars{clock};
    std::unique_ptr<db::AppDatabase> database;
    std::unique_ptr<db::AppDatabaseManagers> managers;
    platform::fakes::MemorySecureStore store;
    ServerSecretStore secrets{store, [n = 6]() mutable { return ++n; }};  // 7, 8, ...: never stuck on a taken key
    std::unique_ptr<ServerRecords> records;
    FakeServerOperations operations;
    platform::fakes::FakeFilePicker picker;
    settings::Language language = settings::Language::en;
    QStackedWidget window;
    ui::WindowWidthModel width;
    std::unique_ptr<ui::StackedEditorPageHost> pages;
};

} // namespace servers::testing
