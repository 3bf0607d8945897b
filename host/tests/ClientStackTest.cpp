#include "AppDatabase.h"
#include "AppRoot.h"
#include "ClientServices.h"
#include "ClientStackFixture.h"
#include "ConnectButton.h"
#include "XApiClient.h"
#include "ConnectionController.h"
#include "CoreController.h"
#include "ConnectionLogPage.h"
#include "ConnectionHolder.h"
#include "CustomRouteModeSource.h"
#include "DamagedDatabase.h"
#include "DeepLinkSource.h"
#include "Detach.h"
#include "HandlerUsability.h"
#include "DesktopApp.h"
#include "DomainListEditor.h"
#include "EntryChipList.h"
#include "RoutingPage.h"
#include "NodeSelectionCard.h"
#include "SelectorsPage.h"
#include "ChoiceChips.h"
#include "DesktopWindow.h"
#include "Manager.h"
#include "Navigator.h"
#include "NodeListController.h"
#include "NodeTableModel.h"
#include "NodesPane.h"
#include "OutboundPage.h"
#include "OutboundRepository.h"
#include "SessionEnd.h"
#include "SettingsStore.h"
#include "SnackBarQueue.h"
#include "StartFailure.h"
#include "StartUp.h"
#include "SubscriptionAutoUpdater.h"
#include "ToggleSwitch.h"
#include "TrayIcon.h"
#include "WindowsHostApi.h"
#include "channels/StandardCodec.h"
#include "fakes/MemorySecureStore.h"
#include "fakes/RecordingUrlLauncher.h"
#include "fakes/FakeAdminRights.h"
#include "fakes/RecordingDnsGuard.h"
#include "fakes/RecordingSystemProxy.h"
#include "linux/DesktopEntryUrlSchemeRegistrar.h"

#include "CapturedLog.h"
#include "Clock.h"
#include "FileDamage.h"
#include "FileMode.h"
#include "LanguageController.h"
#include "LocalHttpServer.h"
#include "RunTask.h"
#include "TestSupport.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QMenu>
#include <QToolButton>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace host {
namespace {

using namespace std::chrono_literals;
using engine::testing::fileMode;
using engine::testing::processEventsUntil;

// The development core's own record of the calls it served, read through its test export.
QJsonArray journalEntries() {
    void* handle = ::dlopen(DEVCORE_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD);
    if (!handle) return {};
    using TextFn = char* (*)();
    using FreeFn = void (*)(char*);
    auto journal = reinterpret_cast<TextFn>(::dlsym(handle, "XDevcoreJournal"));
    auto release = reinterpret_cast<FreeFn>(::dlsym(handle, "FreeString"));
    QJsonArray entries;
    if (journal && release) {
        char* text = journal();
        entries = QJsonDocument::fromJson(QByteArray(text)).array();
        release(text);
    }
    ::dlclose(handle);
    return entries;
}

QStringList journalNames() {
    QStringList names;
    for (const QJsonValue& entry : journalEntries()) names << entry[QStringLiteral("name")].toString();
    return names;
}


TEST_F(ClientStackTest, StartUpLeavesTheApiClientReadyAndTheDatabaseOpen) {
    ASSERT_TRUE(processEventsUntil([&] { return services->xApiClient().isReady(); }));
    EXPECT_TRUE(journalNames().contains("StartApiServer"));
    EXPECT_TRUE(QFileInfo::exists(services->database().filePath()));
    EXPECT_TRUE(log.contains("debug Database initialized\n")) << log.text();
    EXPECT_FALSE(services->runningAsAdministrator());
}

TEST_F(ClientStackTest, ConnectButtonConnectsInSystemProxyModeAndDisconnectsAgain) {
    auto* button = visibleConnectButton();
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return status() == core::XStatus::disconnected; }));

    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return status() == core::XStatus::connected; }))
        << "status " << core::toString(status()).toStdString() << ", message "
        << shownTexts.join(" | ").toStdString();
    EXPECT_TRUE(journalNames().contains("Start"));
    ASSERT_TRUE(processEventsUntil([&] { return desktopProxy->current.has_value(); }));
    EXPECT_TRUE(desktopProxy->current->server.has_value());

    ASSERT_TRUE(processEventsUntil([&] { return !button->isBusy(); }));
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return status() == core::XStatus::disconnected; }))
        << "status " << core::toString(status()).toStdString();
    EXPECT_TRUE(journalNames().contains("Stop"));
    ASSERT_TRUE(processEventsUntil([&] { return !desktopProxy->current.has_value(); }));
    EXPECT_EQ(desktopProxy->calls.last(), "remove");
}

TEST_F(ClientStackTest, ASystemCloseWhileConnectedTakesTheProxyBackThenHidesAndTheCoreRuns) {
    ASSERT_TRUE(desktop->window()->isVisible());
    services->connectionController().add(core::ConnectRequested{});
    ASSERT_TRUE(processEventsUntil([&] { return status() == core::XStatus::connected; })) << shownTexts.join(" | ").toStdString();
    ASSERT_TRUE(processEventsUntil([&] { return desktopProxy->current.has_value(); }));

    desktop->window()->close();
    ASSERT_TRUE(processEventsUntil([&] { return !desktop->window()->isVisible(); }));
    EXPECT_FALSE(desktopProxy->current.has_value());
    EXPECT_EQ(desktopProxy->calls.last(), "remove");
    EXPECT_EQ(status(), core::XStatus::connected);
    EXPECT_TRUE(trayLabels().contains(QStringLiteral("Disconnect")));

    desktop->bringToFront();
    EXPECT_TRUE(desktop->window()->isVisible());
}

// A logout the user cancels: the session manager's save request changes nothing, and connects
// after it still set the proxy. Only the end of the loop after such a request takes it back.
TEST_F(ClientStackTest, ACancelledSessionEndLeavesTheConnectionAsItWas) {
    SessionEnd end(services->messenger(), 5s);
    services->connectionController().add(core::ConnectRequested{});
    ASSERT_TRUE(processEventsUntil([&] { return status() == core::XStatus::connected; })) << shownTexts.join(" | ").toStdString();
    ASSERT_TRUE(processEventsUntil([&] { return desktopProxy->current.has_value(); }));

    end.endRequested();  // commitDataRequest, then the user cancels
    processEventsUntil([] { return false; }, 300ms);
    EXPECT_TRUE(desktopProxy->current.has_value());
    EXPECT_FALSE(services->coreController().isShuttingDown());

    services->connectionController().add(core::DisconnectRequested{});
    ASSERT_TRUE(processEventsUntil([&] { return status() == core::XStatus::disconnected; }));
    services->connectionController().add(core::ConnectRequested{});
    ASSERT_TRUE(processEventsUntil([&] { return status() == core::XStatus::connected; }));
    ASSERT_TRUE(processEventsUntil([&] { return desktopProxy->current.has_value(); }));

    end.endRequested();  // this time the session ends
    end.applicationEnds();
    EXPECT_FALSE(desktopProxy->current.has_value());
    EXPECT_EQ(desktopProxy->calls.last(), "remove");
    EXPECT_TRUE(services->coreController().isShuttingDown());
}

// The end of the run while connected: the core's notification stream is open and a status push
// waits in the core. The calls end first, then the tunnel and the API server stop, and no step
// waits out its limit.
TEST_F(ClientStackTest, TheEndOfTheRunEndsTheCallsThenStopsTheTunnelAndTheApiServer) {
    void* devcore = configureDevcore(R"({"delaysMs": {"UpdateYxStatus": 600000}})");
    services->connectionController().add(core::ConnectRequested{});
    ASSERT_TRUE(processEventsUntil([&] { return status() == core::XStatus::connected; })) << shownTexts.join(" | ").toStdString();
    const auto sinceStart = [] {
        const QStringList names = journalNames();
        return names.mid(names.lastIndexOf(QStringLiteral("Start")));
    };
    // The pushes go one at a time: the first one after the delay was set waits, whichever it is.
    ASSERT_TRUE(processEventsUntil([&] {
        return sinceStart().contains(QStringLiteral("Communicate")) &&
               journalNames().contains(QStringLiteral("UpdateYxStatus"));
    }));

    desktop.reset();
    services->endCoreConnections();
    EXPECT_FALSE(services->xApiClient().hasOpenCalls());
    EXPECT_FALSE(services->coreController().hasOpenCalls());
    const QStringList names = sinceStart();
    EXPECT_TRUE(names.contains(QStringLiteral("Stop")));
    EXPECT_EQ(names.last(), QStringLiteral("StopApiServer"));
    EXPECT_FALSE(log.contains("quit: gave up")) << log.text();
    ::dlclose(devcore);
}

namespace {
QCoro::Task<> recheckThenMark(nodes::HandlerUsability& rechecks, QList<db::OutboundHandler> rows, bool& ended) {
    co_await rechecks.recheckMany(std::move(rows));
    ended = true;
}
} // namespace

// A quit while 20,000 rechecks wait, as after a large update: the calls under way are
// cancelled, the rest are never made, and none of it is logged node by node as a failure.
TEST_F(ClientStackTest, AQuitWhileRechecksWaitEndsThemWithoutALinePerNode) {
    void* devcore = configureDevcore(R"({"handlerUsable": {"127.0.0.1:1": {"never": true}}})");
    QList<db::OutboundHandler> rows;
    for (int i = 0; i < 20000; ++i) {
        x::HandlerConfig config;
        config.mutable_outbound()->set_tag("node " + std::to_string(i));
        config.mutable_outbound()->set_address("127.0.0.1");
        config.mutable_outbound()->set_port(1);
        db::OutboundHandler row = db::newOutboundHandler(std::move(config));
        row.id = i + 1;
        rows.push_back(std::move(row));
    }
    bool ended = false;
    engine::detach(recheckThenMark(services->handlerUsability(), std::move(rows), ended), QStringLiteral("recheck"));
    ASSERT_TRUE(processEventsUntil([&] { return journalNames().count(QStringLiteral("HandlerUsable")) >= 16; }, 30s));

    desktop.reset();
    services->endCoreConnections();
    ASSERT_TRUE(processEventsUntil([&] { return ended; }, 30s));
    EXPECT_FALSE(services->xApiClient().hasOpenCalls());
    EXPECT_LT(journalNames().count(QStringLiteral("HandlerUsable")), 100);
    EXPECT_FALSE(log.contains("updateHandlerUsability error")) << log.text().substr(0, 2000);
    EXPECT_FALSE(log.contains("quit: gave up")) << log.text().substr(0, 2000);
    ::dlclose(devcore);
}

TEST_F(ClientStackTest, ALinkAddsItsSubscriptionOnlyOnceConfirmed) {
    // Nothing listens there: the fetch that follows fails at once and stays on this machine.
    const QString link = QStringLiteral("ombrix://install-config?url=https%3A%2F%2F127.0.0.1%3A1%2Fsub&name=Mine");
    links.push(link);
    ASSERT_TRUE(processEventsUntil([&] { return confirmation() && confirmation()->isVisible(); }));
    confirmation()->findChild<QPushButton*>("cancelButton")->click();
    db::OutboundRepository repository(services->database());
    processEventsUntil([&] { return confirmation() == nullptr; });
    EXPECT_TRUE(engine::testing::runTask(repository.findSubscriptionsByName(QStringLiteral("Mine"))).isEmpty());

    acceptLink(link);
    QList<db::Subscription> stored;
    ASSERT_TRUE(processEventsUntil([&] {
        stored = engine::testing::runTask(repository.findSubscriptionsByName(QStringLiteral("Mine")));
        return !stored.isEmpty();
    }));
    EXPECT_EQ(stored.first().link, QStringLiteral("https://127.0.0.1:1/sub"));

    acceptLink(link);
    EXPECT_TRUE(processEventsUntil([&] {
        return shownTexts.contains(
            QStringLiteral("Failed to add subscription, there is an existing subscription with the same link"));
    }));
    EXPECT_EQ(engine::testing::runTask(repository.findSubscriptionsByName(QStringLiteral("Mine"))).size(), 1);
}

TEST_F(ClientStackTest, AConfirmedLinkIsFetchedAtOnceAndItsResultShown) {
    engine::testing::LocalHttpServer server;
    server.serve(QStringLiteral("/sub"), {200, QByteArray("trojan://secret@127.0.0.1:8443#first\n"
                                                          "trojan://secret@127.0.0.1:8444#second\n")});
    const QByteArray url = QUrl::toPercentEncoding(server.url(QStringLiteral("/sub")).toString());
    acceptLink(QStringLiteral("ombrix://install-config?url=%1&name=Fetched").arg(QString::fromLatin1(url)));

    db::OutboundRepository repository(services->database());
    int nodes = 0;
    ASSERT_TRUE(processEventsUntil([&] {
        const auto stored = engine::testing::runTask(repository.findSubscriptionsByName(QStringLiteral("Fetched")));
        if (stored.isEmpty()) return false;
        db::HandlerFilter filter;
        filter.subId = stored.first().id;
        nodes = static_cast<int>(engine::testing::runTask(repository.getHandlers(filter)).size());
        return nodes > 0;
    }, 10s));
    EXPECT_EQ(nodes, 2);
    const QString result = settings::AppLocalizations(services->language().language()).subscriptionsUpdateResult(1, 0, 2, 0);
    EXPECT_TRUE(processEventsUntil([&] { return shownTexts.contains(result); })) << shownTexts.join(" | ").toStdString();
}

// Automatic updates wait while the core runs: it updates subscriptions itself.
TEST_F(ClientStackTest, TheAutoUpdaterHoldsItsTimerOnlyWhileTheCoreIsDisconnected) {
    using Timer = nodes::SubscriptionAutoUpdater::Timer;
    nodes::SubscriptionAutoUpdater& updater = services->subscriptionAutoUpdater();
    ASSERT_TRUE(processEventsUntil([&] { return updater.timer() == Timer::oneShot; }));
    services->connectionController().add(core::ConnectRequested{});
    ASSERT_TRUE(processEventsUntil([&] { return status() == core::XStatus::connected; })) << shownTexts.join(" | ").toStdString();
    EXPECT_TRUE(processEventsUntil([&] { return updater.timer() == Timer::none; }));
    services->connectionController().add(core::DisconnectRequested{});
    ASSERT_TRUE(processEventsUntil([&] { return status() == core::XStatus::disconnected; }));
    EXPECT_TRUE(processEventsUntil([&] { return updater.timer() == Timer::oneShot; }));
}

TEST_F(ClientStackTest, TheRouteModeSourceReadsTheStoredModesInOrder) {
    db::AppDatabaseManagers managers(services->database());
    x::RouterConfig router;
    router.add_rules()->set_outboundtag("proxy");
    engine::testing::runTask(managers.customRouteModes().managerCreate(db::CustomRouteModesCompanion::insert("R&D", router)));
    engine::testing::runTask(managers.customRouteModes().managerCreate(db::CustomRouteModesCompanion::insert("Home", {})));
    const QList<core::CustomRouteMode> modes = engine::testing::runTask(services->customRouteModes().allCustomRouteModes());
    ASSERT_EQ(modes.size(), 2);
    EXPECT_EQ(modes[0].name, QStringLiteral("R&D"));
    EXPECT_EQ(modes[0].routerConfig.rules(0).outboundtag(), "proxy");
    EXPECT_EQ(modes[1].name, QStringLiteral("Home"));
}

TEST_F(ClientStackTest, TheNodesBranchShowsTheStoredNodesOnTheNodesPage) {
    x::HandlerConfig config;
    config.mutable_outbound()->set_tag("Tokyo");
    config.mutable_outbound()->set_address("127.0.0.1");
    config.mutable_outbound()->set_port(1);
    engine::testing::runTask(services->nodeRepository().addHandlerToDefaultGroup(db::newOutboundHandler(config)));
    services->nodeList().add(nodes::LoadNodes{});
    ASSERT_TRUE(desktop->root()->navigator().go(QStringLiteral("/node")));
    EXPECT_TRUE(processEventsUntil([&] {
        const auto* page = desktop->root()->findChild<nodes::OutboundPage*>();
        return page && page->isVisible() && page->nodesPane().model().rowCount() == 1;
    }));
}

// The page's add button opens the add menu of the running program, with both of its items.
TEST_F(ClientStackTest, TheNodesPagesAddButtonOpensTheAddMenu) {
    ASSERT_TRUE(desktop->root()->navigator().go(QStringLiteral("/node")));
    QToolButton* add = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        const auto* page = desktop->root()->findChild<nodes::OutboundPage*>();
        add = page ? page->findChild<QToolButton*>(QStringLiteral("addNodes")) : nullptr;
        return add && add->isVisible();
    }));
    ASSERT_TRUE(add->isEnabled());
    add->click();
    QMenu* menu = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        menu = desktop->root()->findChild<QMenu*>(QStringLiteral("addNodesMenu"));
        return menu && menu->isVisible();
    }));
    EXPECT_EQ(menu->actions().size(), 2);
    menu->close();
}

TEST_F(ClientStackTest, TheRouteModeSourceFollowsTheTable) {
    std::vector<QStringList> seen;
    const engine::Subscription watch = services->customRouteModes().watchCustomRouteModes(
        [&](const QList<core::CustomRouteMode>& modes) {
            QStringList names;
            for (const auto& mode : modes) names << mode.name;
            seen.push_back(names);
        });
    ASSERT_TRUE(processEventsUntil([&] { return !seen.empty(); }));
    EXPECT_TRUE(seen.back().isEmpty());
    db::AppDatabaseManagers managers(services->database());
    engine::testing::runTask(managers.customRouteModes().managerCreate(db::CustomRouteModesCompanion::insert("Home", {})));
    ASSERT_TRUE(processEventsUntil([&] { return seen.back() == QStringList{QStringLiteral("Home")}; }));
    engine::testing::runTask(managers.customRouteModes().deleteMatching());
    ASSERT_TRUE(processEventsUntil([&] { return seen.back().isEmpty(); }));
}

// The support folder holds subscription links with their tokens and the logs: after start-up
// (which found the folder 0755) and a connect, nothing below it is open to other users.
TEST_F(ClientStackTest, EveryFolderAndFileBelowTheSupportFolderIsTheUsersAlone) {
    services->connectionController().add(core::ConnectRequested{});
    ASSERT_TRUE(processEventsUntil([&] { return status() == core::XStatus::connected; }))
        << shownTexts.join(" | ").toStdString();
    const QDir support(QDir(home.path()).filePath("support"));
    // Laid down by the fixture, or written by the core with its own logs. The folders around
    // them keep them private.
    const QStringList madeElsewhere = {"geosite.dat", "geoip.dat", "tunnel_logs/latest.txt", "tunnel_logs/upload.txt"};
    QStringList openToOthers;
    QStringList seen;
    if (fileMode(support.path()) != 0700) openToOthers << QStringLiteral(".");
    QDirIterator entries(support.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        const QString name = support.relativeFilePath(path);
        seen << name;
        const int mode = fileMode(path);
        if (entries.fileInfo().isDir() ? mode != 0700 : !madeElsewhere.contains(name) && mode != 0600)
            openToOthers << name + QStringLiteral(" ") + QString::number(mode, 8);
    }
    EXPECT_TRUE(openToOthers.isEmpty()) << openToOthers.join(", ").toStdString();
    for (const char* made : {"cache", "app_logs", "app_logs/latest.txt", "tunnel_logs", "x_database.sqlite",
                             "geosite_simplified.dat", "geoip_simplified.dat"})
        EXPECT_TRUE(seen.contains(made)) << made;
}

// "/log" shows the connection log page over the program's own log: switched on while connected,
// it opens the core's user-log stream.
TEST_F(ClientStackTest, TheLogLocationShowsTheConnectionLogOfTheRunningCore) {
    ASSERT_TRUE(desktop->root()->navigator().go(QStringLiteral("/log")));
    auto* page = qobject_cast<logs::ConnectionLogPage*>(desktop->root()->navigator().currentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->logSwitch()->isOn());

    services->connectionController().add(core::ConnectRequested{});
    ASSERT_TRUE(processEventsUntil([&] { return status() == core::XStatus::connected; }))
        << shownTexts.join(" | ").toStdString();
    EXPECT_FALSE(journalNames().contains("UserLogStream"));
    QTest::mouseClick(page->logSwitch(), Qt::LeftButton);
    EXPECT_TRUE(processEventsUntil([&] { return journalNames().contains("UserLogStream"); }));
    EXPECT_TRUE(services->settings().enableLog());
}

// "/route" shows the routing page with the program's editors over its own database.
TEST_F(ClientStackTest, TheRouteLocationShowsTheRoutingPageOverTheDatabase) {
    ASSERT_TRUE(desktop->root()->navigator().go(QStringLiteral("/route")));
    auto* page = qobject_cast<routing::RoutingPage*>(desktop->root()->navigator().currentPage());
    ASSERT_NE(page, nullptr);
    auto* domains = page->findChild<routing::DomainListEditor*>();
    ASSERT_NE(domains, nullptr);
    // The four label chips of the empty custom proxy set.
    EXPECT_TRUE(processEventsUntil([&] { return domains->chips()->model()->rowCount() == 4; }));
}

// The Selector tab shows every selector, the proxy selector "代理" through the home page's card.
TEST_F(ClientStackTest, TheSelectorTabShowsTheProxySelectorsCard) {
    ASSERT_TRUE(desktop->root()->navigator().go(QStringLiteral("/route")));
    auto* page = qobject_cast<routing::RoutingPage*>(desktop->root()->navigator().currentPage());
    ASSERT_NE(page, nullptr);
    if (!page->isAdvanced()) page->faceSwitch()->click();
    const QString selectorTab = QString::number(static_cast<int>(routing::AdvancedRoutePageSegment::selector));
    ASSERT_NE(page->segments()->chip(selectorTab), nullptr);
    page->segments()->chip(selectorTab)->click();
    EXPECT_TRUE(processEventsUntil([&] {
        auto* selectors = page->findChild<nodes::SelectorsPage*>();
        auto* card = selectors ? selectors->findChild<shell::NodeSelectionCard*>() : nullptr;
        return card && card->isVisible();
    }));
}

// The debug-log upload's reason dialog of the running program: Confirm does nothing while the
// reason is empty; with a reason it closes and the upload goes on.
TEST_F(ClientStackTest, TheUploadReasonIsConfirmedOnlyOnceGiven) {
    ASSERT_TRUE(desktop->root()->navigator().go(QStringLiteral("/setting/debugLog")));
    QPushButton* upload = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        upload = desktop->root()->findChild<QPushButton*>(QStringLiteral("debugLogUpload"));
        return upload && upload->isVisible();
    }));
    upload->click();
    QDialog* prompt = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        prompt = desktop->window()->findChild<QDialog*>(QStringLiteral("promptTextDialog"));
        return prompt && prompt->isVisible();
    }));
    auto* confirm = prompt->findChild<QPushButton*>(QStringLiteral("promptConfirm"));
    ASSERT_NE(confirm, nullptr);
    confirm->click();
    EXPECT_TRUE(engine::testing::holdsFor([&] { return prompt && prompt->isVisible(); }));
    QPointer<QDialog> guarded(prompt);
    prompt->findChild<QLineEdit*>(QStringLiteral("promptField"))->setText(QStringLiteral("slow pages"));
    confirm->click();
    EXPECT_TRUE(processEventsUntil([&] { return !guarded || !guarded->isVisible(); }));
}

TEST_F(ClientStackTest, AnUnprivilegedRunWritesItsLinkHandlerEntry) {
    EXPECT_TRUE(QFileInfo::exists(QDir(home.path()).filePath("data/applications/ombrix-url-handler.desktop")));
}

namespace {
// Starts the client on the support folder below root; answers the failure boxes it showed.
QList<shell::StartFailureBox> failureBoxesOfAStart(const QDir& root) {
    ClientServices services(root.filePath("support"), platformBelow(root));
    engine::SystemClock clock;
    QList<shell::StartFailureBox> shown;
    const auto showFailure = [&](const shell::StartFailureBox& box) { shown << box; };
    EXPECT_EQ(engine::testing::runTask(shell::appMain(services, clock, {}, showFailure)), 1);
    return shown;
}
} // namespace

TEST(ClientStart, AskingForTheDatabaseBeforeItsStepIsAClearError) {
    QTemporaryDir home;
    const QDir root(home.path());
    ClientServices services(root.filePath("support"), platformBelow(root));
    EXPECT_TRUE(engine::testing::errorTextOf([&] { services.database(); }).contains("not set"));
}

// Nothing after the database step works without the file: the start ends there, saying so in
// the interface's language, with the step and its reason logged and kept as the details line.
TEST(ClientStart, AnUnopenableDatabaseEndsTheStartSayingSoInTheLanguage) {
    struct Case {
        settings::Language language;
        const char* heading;
        const char* lead;
        const char* details;
    };
    const Case cases[] = {
        {settings::Language::en, "Ombrix could not start.", "The profile's database could not be opened: ",
         "\nDetails: initDatabase: "},
        {settings::Language::zh, "Ombrix 无法启动。", "无法打开配置文件的数据库：", "\n详情：initDatabase: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        QTemporaryDir home;
        const QDir root(home.path());
        ASSERT_TRUE(root.mkpath("support/x_database.sqlite"));  // a folder where the file belongs
        settings::SettingsStore(root.filePath("support")).setLanguage(c.language);
        engine::testing::CapturedLog log;
        const QList<shell::StartFailureBox> shown = failureBoxesOfAStart(root);
        ASSERT_EQ(shown.size(), 1);
        const QString& message = shown[0].message;
        EXPECT_EQ(shown[0].heading, QString::fromUtf8(c.heading));
        EXPECT_TRUE(message.startsWith(QString::fromUtf8(c.lead))) << message.toStdString();
        const qsizetype details = message.indexOf(QString::fromUtf8(c.details));
        ASSERT_GT(details, 0) << message.toStdString();
        EXPECT_FALSE(message.left(details).contains("initDatabase")) << message.toStdString();
        EXPECT_FALSE(message.contains("failed: ")) << message.toStdString();
        EXPECT_TRUE(log.contains("error Error initializing database: ")) << log.text();
        EXPECT_TRUE(log.contains("startUp error: initDatabase failed: ")) << log.text();
    }
}

// A profile whose file was damaged on disk (noise over 8 KiB in its middle): the start ends
// saying so and where the file is, instead of an empty node list, and the file keeps every byte.
TEST(ClientStart, ADamagedDatabaseEndsTheStartSayingWhereItIs) {
    QTemporaryDir home;
    const QDir root(home.path());
    ASSERT_TRUE(root.mkpath("support"));
    {
        db::AppDatabase database(root.filePath("support"), db::silentEnvironment(root.filePath("seed")));
        db::OutboundRepository repository(database);
        for (int i = 0; i < 5; ++i) {
            x::HandlerConfig config;
            config.mutable_outbound()->set_tag("node " + std::to_string(i));
            config.mutable_outbound()->set_address("192.0.2.1");
            engine::testing::runTask(repository.addHandlerToDefaultGroup(db::newOutboundHandler(std::move(config))));
        }
    }
    const QString file = root.filePath("support/x_database.sqlite");
    engine::testing::overwriteWithNoise(file, QFileInfo(file).size() / 2, 8 * 1024);
    const QByteArray damaged = engine::testing::fileBytes(file);

    const QList<shell::StartFailureBox> shown = failureBoxesOfAStart(root);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].message.startsWith(db::damagedDatabaseText(db::UiLanguage::English, file) +
                                            "\nDetails: initDatabase: "))
        << shown[0].message.toStdString();
    EXPECT_TRUE(engine::testing::fileBytes(file) == damaged);
}

// The start-up asks the program's rights as the application does, over the host API, and a TUN
// start meets the program's guard there.
TEST(ClientStart, TheHostApiAnswersTheApplicationFromTheStart) {
    QTemporaryDir home;
    const QDir root(home.path());
    // A recorded guard: the program's own would change the machine's packet filter.
    ClientPlatform below = platformBelow(root);
    auto guard = std::make_unique<platform::fakes::RecordingDnsGuard>();
    platform::fakes::RecordingDnsGuard& guardSeen = *guard;
    guard->failNext = true;
    below.dnsGuard = std::move(guard);
    ClientServices services(root.filePath("support"), std::move(below));
    EXPECT_FALSE(engine::testing::runTask(services.isRunningAsAdmin()));

    hostapi::WindowsHostApi application(services.messenger());
    const auto refused = engine::testing::failureOf(application.disableDNS(7));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->text(), "FwpmFilterAdd0");
    EXPECT_EQ(guardSeen.calls, QStringList{"disableDNS(7)"});

    // Another answer on the channel is the answer the start-up gets.
    services.messenger().setMessageHandler(
        hostapi::WindowsHostApi::channelName("isRunningAsAdmin"),
        [](engine::channels::BinaryMessenger::Message) -> QCoro::Task<engine::channels::BinaryMessenger::Message> {
            co_return engine::channels::StandardCodec().encodeMessage(
                engine::channels::Value(engine::channels::ValueList{engine::channels::Value(true)}));
        });
    EXPECT_TRUE(engine::testing::runTask(services.isRunningAsAdmin()));
}

// A fresh profile's inbound mode follows the rights the start-up's check reports over the host
// API: System Proxy without root or CAP_NET_ADMIN (a TUN connect could only fail), TUN with them.
TEST(ClientStart, AFreshProfileTakesTheInboundModeThatTheProgramsRightsAllow) {
    for (const bool elevated : {false, true}) {
        SCOPED_TRACE(elevated ? "with the right" : "without the right");
        QTemporaryDir home;
        const QDir root(home.path());
        ClientPlatform below = platformBelow(root);
        auto rights = std::make_unique<platform::fakes::FakeAdminRights>();
        rights->elevated = elevated;
        below.adminRights = std::move(rights);
        ClientServices services(root.filePath("support"), std::move(below));
        engine::testing::runTask(services.initSettingsStore());
        services.setRunningAsAdministrator(engine::testing::runTask(services.isRunningAsAdmin()));
        const settings::InboundMode expected = elevated ? settings::InboundMode::tun : settings::InboundMode::systemProxy;
        EXPECT_EQ(services.settings().inboundMode(), expected);
        // Stored: the next start keeps it whatever the rights.
        EXPECT_EQ(settings::SettingsStore(root.filePath("support")).inboundMode(), expected);
    }
}

// A deployment with a log collection service and a key made for this run, which the development
// core checks each signature with; the core's upload file holds a line from an earlier run.
class LogUploadStackTest : public ClientStackTest {
protected:
    void beforeStart(const QDir& root) override {
        const QByteArray pem = "-----BEGIN CERTIFICATE-----\n"
                               "MIIBfzCCASWgAwIBAgIUFwmy0Ksa68L65gQ1K+01Ow5aE3IwCgYIKoZIzj0EAwIw\n"
                               "FDESMBAGA1UEAwwJbG9ncy50ZXN0MCAXDTI2MTIxNjEwNDQ0N1oYDzIxMjYxMTIy\n"
                               "MTA0NDQ3WjAUMRIwEAYDVQQDDAlsb2dzLnRlc3QwWTATBgcqhkjOPQIBBggqhkjO\n"
                               "PQMBBwNCAATo9UYHp4yI1vl4SUPKh+ntx4pAzSEornxab8bkUPs/R2T1m7uWnzq9\n"
                               "UkhiW2dDZeWmpiwWUU5vr3KL2HqfPUQ1o1MwUTAdBgNVHQ4EFgQUBkRPd8Y+EAAy\n"
                               "/qkXl5DZmYGvLsAwHwYDVR0jBBgwFoAUBkRPd8Y+EAAy/qkXl5DZmYGvLsAwDwYD\n"
                               "VR0TAQH/BAUwAwEB/zAKBggqhkjOPQQDAgNIADBFAiAK4s3K4AzPeTCXpphXtYgq\n"
                               "q5TGeAmqsuJb7RjG+MPnuAIhAIKWJoPIAe9OpdJdcVPFdIK62SVd4pJ73KdKSNjP\n"
                               "bYfj\n"
                               "-----END CERTIFICATE-----\n";
        const QJsonObject upload{{QStringLiteral("host"), QStringLiteral("logs.example.invalid")},
                                 {QStringLiteral("signingKey"), QString::fromLatin1(key)},
                                 {QStringLiteral("caCertificate"), QString::fromLatin1(pem)}};
        QFile deployment(root.filePath("deployment.json"));
        ASSERT_TRUE(deployment.open(QIODevice::WriteOnly));
        deployment.write(QJsonDocument(QJsonObject{{QStringLiteral("logUpload"), upload}}).toJson());
        deployment.close();
        m_devcore = configureDevcore(QJsonDocument(QJsonObject{{QStringLiteral("uploadLogKey"), QString::fromLatin1(key)}})
                                         .toJson(QJsonDocument::Compact));
        ASSERT_TRUE(root.mkpath("support/tunnel_logs"));
        QFile upload_(root.filePath("support/tunnel_logs/upload.txt"));
        ASSERT_TRUE(upload_.open(QIODevice::WriteOnly));
        upload_.write("core line of an earlier run\n");
    }
    QJsonArray uploads() const {
        QJsonArray out;
        for (const QJsonValue& entry : journalEntries())
            if (entry[QStringLiteral("name")].toString() == QStringLiteral("UploadLog")) out.push_back(entry);
        return out;
    }

    ~LogUploadStackTest() override {
        if (m_devcore) ::dlclose(m_devcore);
    }

    QByteArray key = QUuid::createUuid().toByteArray(QUuid::WithoutBraces).left(34);
    void* m_devcore = nullptr;  // held from before the start to the end, so the key stays set
};

TEST_F(LogUploadStackTest, SharingUploadsTheLogsAtStartSignedWithTheDeploymentsKey) {
    ASSERT_TRUE(processEventsUntil([&] { return !uploads().isEmpty(); }));
    const QJsonObject request = uploads().first()[QStringLiteral("request")].toObject();
    EXPECT_EQ(request[QStringLiteral("signature")].toString(), QStringLiteral("valid"));
    EXPECT_EQ(request[QStringLiteral("url")].toString(), QStringLiteral("https://logs.example.invalid:443/api/upload-logs"));
    EXPECT_TRUE(request[QStringLiteral("reason")].isNull());
    // Sent, so the core's file is emptied in place.
    const QString uploadFile = QDir(home.path()).filePath("support/tunnel_logs/upload.txt");
    ASSERT_TRUE(processEventsUntil([&] { return QFileInfo(uploadFile).size() == 0; }));
    EXPECT_TRUE(QFileInfo::exists(uploadFile));
    EXPECT_FALSE(QJsonDocument(journalEntries()).toJson().contains(key));
    EXPECT_FALSE(log.contains(key.toStdString()));
}

} // namespace
} // namespace host
