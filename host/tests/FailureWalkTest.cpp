// Each boundary where the program meets the outside, made to fail under a user's action: the user
// is told, in the interface's language, where they are (the window, or the tray when the window
// is hidden); what the window shows is what was kept; and the log holds the failure too.
#include "ClientStackFixture.h"

#include "AppRoot.h"
#include "ChoiceChips.h"
#include "ConnectionController.h"
#include "DesktopWindow.h"
#include "HomeShell.h"
#include "Navigator.h"
#include "SettingItem.h"
#include "SettingsStore.h"
#include "SnackBarQueue.h"
#include "SnackBarView.h"
#include "ToggleSwitch.h"
#include "TrayIcon.h"
#include "fakes/MemorySecureStore.h"
#include "fakes/RecordingUrlLauncher.h"

#include "AuthController.h"
#include "AuthUserStore.h"
#include "FakeAuthServer.h"

#include "AppDirectories.h"
#include "Connection.h"
#include "Statement.h"

#include "LocalHttpServer.h"
#include "TestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QClipboard>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTcpServer>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <optional>

#include <dlfcn.h>
#include <sys/stat.h>

namespace host {
namespace {

using namespace std::chrono_literals;
using engine::testing::LocalHttpServer;
using engine::testing::processEventsUntil;

class FailureWalkTest;

// One boundary and the user action through it. The texts are what the message must hold in
// each language; outcome names what the window, the store or the files got wrong.
struct Boundary {
    const char* name;
    std::function<void(FailureWalkTest&, const QDir& root)> before;
    std::function<void(FailureWalkTest&)> act;
    QStringList zh;
    QStringList en;
    // A part of the log line the failure leaves; none where nothing failed outside.
    const char* logged;
    std::function<QStringList(FailureWalkTest&)> outcome = {};
    // The user has hidden the window and acts from the tray.
    bool fromTheTray = false;
};

const char kSignInKey[] = "eyJhbGciOiJIUzI1NiJ9.eyJyb2xlIjoiYW5vbiJ9.stack-signature";

// The deployment's sign-in service at url.
void writeSignInBackend(const QDir& root, const QString& url) {
    QFile file(root.filePath("deployment.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QJsonObject backend{{"url", url}, {"publicKey", QString::fromLatin1(kSignInKey)}};
    file.write(QJsonDocument(QJsonObject{{"backend", backend}}).toJson());
}

const QByteArray kOldGeosite = "\x0a\x05\x0a\x03old";
// When the geo data was last updated, before a case's update fails.
const QDateTime kOldGeoUpdate(QDate(2026, 1, 2), QTime(10, 0));

class FailureWalkTest : public ClientStackTest,
                        public ::testing::WithParamInterface<std::tuple<const Boundary*, settings::Language>> {
public:
    // For the table's steps, which are not members.
    using ClientStackTest::browser;
    using ClientStackTest::desktop;
    using ClientStackTest::geoMirrors;
    using ClientStackTest::home;
    using ClientStackTest::services;
    using ClientStackTest::status;
    using ClientStackTest::trayLabels;

    const Boundary& boundary() const { return *std::get<0>(GetParam()); }
    bool chinese() const { return std::get<1>(GetParam()) == settings::Language::zh; }
    QString text(const char* zh, const char* en) const { return QString::fromUtf8(chinese() ? zh : en); }
    settings::SnackBarQueue& queue() { return services->snackBars(); }
    QString support() const { return QDir(home.path()).filePath("support"); }
    void wait(std::chrono::milliseconds time) { processEventsUntil([] { return false; }, time); }
    QStringList seen() const { return m_seen; }

    template <typename T>
    T* visible(const char* name) {
        for (T* w : desktop->root()->window()->findChildren<T*>(QString::fromLatin1(name)))
            if (w->isVisible()) return w;
        return nullptr;
    }
    template <typename T>
    T* waitVisible(const char* name) {
        T* found = nullptr;
        processEventsUntil([&] { return (found = visible<T>(name)) != nullptr; }, 20s);
        return found;
    }
    QString trayNotice() {
        for (QAction* action : desktop->tray()->menu().actions())
            if (action->objectName() == QLatin1String("trayNotice")) return action->toolTip();
        return QString();
    }

    // Pastes the text and imports it through the node page's menu, naming the group.
    void importFromClipboard(const QString& links, const QString& group) {
        startClipboardImport(links);
        if (::testing::Test::HasFatalFailure()) return;
        auto* prompt = waitVisible<QDialog>("promptTextDialog");
        ASSERT_NE(prompt, nullptr);
        auto* field = prompt->findChild<QLineEdit*>(QStringLiteral("promptField"));
        QTest::keyClicks(field, group);
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_TRUE(processEventsUntil([&] { return visible<QDialog>("promptTextDialog") == nullptr; }, 10s));
    }
    // Pastes the text and chooses the import from the clipboard on the node page.
    void startClipboardImport(const QString& text) {
        desktop->root()->navigator().go(QStringLiteral("/node"));
        QGuiApplication::clipboard()->setText(text);
        auto* add = waitVisible<QToolButton>("addNodes");
        ASSERT_NE(add, nullptr);
        add->click();
        auto* menu = waitVisible<QMenu>("addNodesMenu");
        ASSERT_NE(menu, nullptr);
        QAction* fromClipboard = nullptr;
        for (QAction* action : menu->actions())
            if (action->objectName() == QLatin1String("addFromClipboard")) fromClipboard = action;
        ASSERT_NE(fromClipboard, nullptr);
        menu->close();
        fromClipboard->trigger();
    }
    // The number of rows of a table of the program's database, or of those that match.
    std::int64_t rowsOf(const QString& table, const QString& where = QStringLiteral("1")) {
        auto connection = db::Connection::open(db::databaseFilePath(support()));
        db::Statement count = connection->prepare(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(table, where));
        return count.step() ? count.columnInt(0) : -1;
    }
    // The settings file cannot be replaced (as on a full disk or a read-only profile; a folder
    // in its place stops root as well).
    void blockSettingsFile() {
        QFile::remove(QDir(support()).filePath("settings.ini"));
        ASSERT_TRUE(QDir(support()).mkdir("settings.ini"));
    }
    // Controls of the development core for the case; dropped with it.
    void controlCore(const QByteArray& json) { m_devcore = configureDevcore(json); }

    LocalHttpServer mirror;
    QTcpServer portHolder;
    std::optional<account::testing::FakeAuthServer> signInServer;
    int imports = 0;

protected:
    void SetUp() override {
        ClientStackTest::SetUp();
        if (HasFatalFailure()) return;
        m_record = queue().shown().subscribe([this](const std::optional<settings::SnackBarMessage>& m) {
            if (m && (m_seen.isEmpty() || m_seen.last() != m->text)) m_seen << m->text;
        });
    }
    void TearDown() override {
        m_record = {};
        // The program ends with the failure still in place, as a logout after a failed write
        // does; only then what a case made unwritable goes back, so the folder can be removed.
        ClientStackTest::TearDown();
        if (m_devcore) ::dlclose(m_devcore);
        QFile::remove(QDir(support()).filePath("settings.ini"));
        QDir(support()).rmdir("settings.ini");
    }
    void beforeStart(const QDir& root) override {
        settings::SettingsStore(root.filePath("support")).setLanguage(std::get<1>(GetParam()));
        if (boundary().before) boundary().before(*this, root);
    }

private:
    QStringList m_seen;
    engine::Subscription m_record;
    void* m_devcore = nullptr;
};

// The geo mirror answers so; the old geosite.dat stays, geoip.dat is still missing, nothing is
// recorded as updated.
Boundary geoCase(const char* name, LocalHttpServer::Reply reply, QStringList zh, QStringList en) {
    return Boundary{
        name,
        [reply](FailureWalkTest& t, const QDir& root) {
            QFile::remove(root.filePath("support/geoip.dat"));
            QFile site(root.filePath("support/geosite.dat"));
            ASSERT_TRUE(site.open(QIODevice::WriteOnly));
            site.write(kOldGeosite);
            site.close();
            settings::SettingsStore(root.filePath("support")).setLastGeoUpdate(kOldGeoUpdate);
            t.mirror.serve("/geosite.dat", reply);
            t.mirror.serve("/geoip.dat", reply);
            t.geoMirrors = core::GeoSources{{t.mirror.url("/geosite.dat")}, {t.mirror.url("/geoip.dat")}};
        },
        [](FailureWalkTest& t) { processEventsUntil([&] { return t.mirror.requestCount("/geoip.dat") > 0; }, 20s); },
        zh,
        en,
        "downloadAndProcessGeo error",
        [](FailureWalkTest& t) {
            QStringList misses;
            const QDir support(t.support());
            QFile site(support.filePath("geosite.dat"));
            if (!site.open(QIODevice::ReadOnly) || site.readAll() != kOldGeosite) misses << "the old geosite.dat was replaced";
            if (QFile::exists(support.filePath("geoip.dat"))) misses << "a geoip.dat that failed is in place";
            for (const char* simplified : {"simplified_geosite.dat", "simplified_geoip.dat"})
                if (QFileInfo(support.filePath(simplified)).size() > 0) misses << QString("%1 was remade").arg(simplified);
            if (t.services->settings().lastGeoUpdate() != kOldGeoUpdate) misses << "the failed update is recorded as done";
            // Once: later lookups that try again do not say it again.
            int told = 0;
            for (const QString& s : t.seen())
                told += s.contains(t.text("下载 GeoSite 或 GeoIP 文件失败", "Failed to download the GeoSite or GeoIP file"));
            if (told > 1) misses << QString("the failure was said %1 times").arg(told);
            return misses;
        }};
}

const Boundary kBoundaries[] = {
    // The settings file cannot be replaced (as on a full disk or a read-only profile; a folder
    // in its place stops root as well).
    {"settings_file",
     nullptr,
     [](FailureWalkTest& t) {
         t.blockSettingsFile();
         t.desktop->root()->navigator().go(shell::settingLocationOf(shell::SettingItem::general));
         auto* menu = t.waitVisible<QComboBox>("themeMenu");
         ASSERT_NE(menu, nullptr);
         const int dark = menu->findData(static_cast<int>(settings::ThemeMode::dark));
         menu->setCurrentIndex(dark);
         emit menu->activated(dark);
     },
     {"设置未能保存", "settings.ini"},
     {"The setting was not saved", "settings.ini"},
     "settings write error",
     [](FailureWalkTest& t) {
         // The window goes back to the theme the file holds, menu and colours alike.
         const auto stored = [&t] { return t.services->settings().themeMode(); };
         const auto shownInMenu = [&t] {
             auto* menu = t.visible<QComboBox>("themeMenu");
             return menu ? std::optional<int>(menu->currentData().toInt()) : std::nullopt;
         };
         processEventsUntil([&] {
             return t.desktop->root()->themeMode() == stored() && shownInMenu() == static_cast<int>(stored());
         }, 10s);
         QStringList misses;
         if (stored() == settings::ThemeMode::dark) misses << "the store holds the dark theme the file did not take";
         if (t.desktop->root()->themeMode() != stored())
             misses << "the window shows the dark theme the file did not take";
         if (shownInMenu() != static_cast<int>(stored())) misses << "the theme menu shows a theme the file did not take";
         return misses;
     }},
    // The same through a setting a state holder keeps: the routing mode on the home page.
    {"settings_file_routing_mode",
     nullptr,
     [](FailureWalkTest& t) {
         t.blockSettingsFile();
         // In the drawer unless the window is wide enough to show it beside the pages.
         if (!t.visible<QWidget>("routeModeCard")) t.desktop->root()->homeShell().openDashboardDrawer();
         auto* card = t.waitVisible<QWidget>("routeModeCard");
         ASSERT_NE(card, nullptr);
         auto* chips = card->findChild<ui::ChoiceChips*>();
         ASSERT_NE(chips, nullptr);
         ASSERT_NE(chips->chip("white"), nullptr);
         chips->chip("white")->click();
     },
     {"设置未能保存", "settings.ini"},
     {"The setting was not saved", "settings.ini"},
     "settings write error",
     [](FailureWalkTest& t) {
         const auto shownMode = [&t] { return t.services->connectionController().state().routeMode; };
         const auto chipOn = [&t](const char* key) {
             auto* card = t.visible<QWidget>("routeModeCard");
             auto* chips = card ? card->findChild<ui::ChoiceChips*>() : nullptr;
             return chips && chips->chip(key) && chips->chip(key)->isChecked();
         };
         processEventsUntil([&] { return chipOn("black"); }, 10s);
         QStringList misses;
         if (t.services->settings().routingMode() != settings::RoutingMode(settings::DefaultRouteMode::black))
             misses << "the store holds the routing mode the file did not take";
         if (shownMode() != core::RouteModeChoice(settings::DefaultRouteMode::black))
             misses << "the connection's state holds the routing mode the file did not take";
         if (!chipOn("black") || chipOn("white")) misses << "the home page shows the routing mode the file did not take";
         return misses;
     }},
    // The same on the subscriptions page, whose switch also tells the core; the program then
    // ends with the write still failing, as a logout does.
    {"settings_file_auto_update",
     nullptr,
     [](FailureWalkTest& t) {
         t.blockSettingsFile();
         t.desktop->root()->navigator().go(QStringLiteral("/node"));
         ui::ToggleSwitch* autoUpdate = nullptr;
         processEventsUntil([&] {
             const auto all = t.desktop->root()->window()->findChildren<ui::ToggleSwitch*>("autoUpdateSwitch");
             return (autoUpdate = all.isEmpty() ? nullptr : all.first()) != nullptr;
         }, 20s);
         ASSERT_NE(autoUpdate, nullptr);
         emit autoUpdate->toggledByUser(false);
     },
     {"设置未能保存", "settings.ini"},
     {"The setting was not saved", "settings.ini"},
     "settings write error",
     nullptr},
    // The user hid the window and connects from the tray; proxy sharing's port is taken.
    {"proxy_share_port_from_the_tray",
     [](FailureWalkTest& t, const QDir& root) {
         ASSERT_TRUE(t.portHolder.listen(QHostAddress::LocalHost));
         settings::SettingsStore store(root.filePath("support"));
         store.setProxyShare(true);
         store.setProxyShareListenAddress(QStringLiteral("127.0.0.1"));
         store.setProxyShareListenPort(t.portHolder.serverPort());
     },
     [](FailureWalkTest& t) {
         t.desktop->window()->hideToTray();
         ASSERT_TRUE(processEventsUntil([&] { return !t.desktop->window()->isVisible(); }, 5s));
         t.desktop->tray()->trigger(QStringLiteral("toggle_connection"));
         processEventsUntil([&] { return t.trayNotice().contains(t.text("启动失败", "Failed to start")); }, 30s);
     },
     {"启动失败", "端口", "代理共享"},
     {"Failed to start", "Port", "proxy sharing"},
     "start error",
     [](FailureWalkTest& t) {
         QStringList misses;
         if (!t.trayNotice().contains(QString::number(t.portHolder.serverPort()))) misses << "the port is not named";
         if (t.status() != core::XStatus::disconnected) misses << "the tunnel is not back to disconnected";
         if (!t.trayLabels().contains(t.text("连接", "Connect"))) misses << "the tray does not offer Connect again";
         return misses;
     },
     true},
    // Connected, the user hides the window and disconnects from the tray; the core refuses to stop.
    {"core_stop_from_the_tray",
     nullptr,
     [](FailureWalkTest& t) {
         t.desktop->tray()->trigger(QStringLiteral("toggle_connection"));
         ASSERT_TRUE(processEventsUntil([&] { return t.status() == core::XStatus::connected; }, 30s));
         ASSERT_TRUE(processEventsUntil([&] { return t.trayLabels().contains(t.text("断开", "Disconnect")); }, 10s));
         t.desktop->window()->hideToTray();
         ASSERT_TRUE(processEventsUntil([&] { return !t.desktop->window()->isVisible(); }, 5s));
         t.controlCore(R"({"failures": {"Stop": {"message": "the tunnel would not close", "count": 1}}})");
         t.desktop->tray()->trigger(QStringLiteral("toggle_connection"));
         processEventsUntil([&] { return !t.trayNotice().isEmpty(); }, 30s);
     },
     {"断开连接失败", "the tunnel would not close"},
     {"Failed to disconnect", "the tunnel would not close"},
     "the tunnel would not close",
     [](FailureWalkTest& t) {
         // The message says to try again: the tray offers that, and it works once the core stops.
         if (!t.trayLabels().contains(t.text("断开", "Disconnect")))
             return QStringList{QString("the tray offers no second try while the core is %1: %2")
                                    .arg(core::toString(t.status()), t.trayLabels().join(", "))};
         t.desktop->tray()->trigger(QStringLiteral("toggle_connection"));
         if (!processEventsUntil([&] { return t.status() == core::XStatus::disconnected; }, 30s))
             return QStringList{"the second try did not disconnect: " + core::toString(t.status())};
         if (!t.trayLabels().contains(t.text("连接", "Connect"))) return QStringList{"the tray does not offer Connect again"};
         return QStringList{};
     },
     true},
    geoCase("geo_not_found", {404, "Not Found"}, {"下载 GeoSite 或 GeoIP 文件失败", "404"},
            {"Failed to download the GeoSite or GeoIP file", "404"}),
    geoCase("geo_cut_short", {200, QByteArray(4000, '\x0a'), 100}, {"下载 GeoSite 或 GeoIP 文件失败"},
            {"Failed to download the GeoSite or GeoIP file"}),
    geoCase("geo_error_page", {200, "<!DOCTYPE html><html><body>Rate limited</body></html>"},
            {"下载 GeoSite 或 GeoIP 文件失败", "错误页面"}, {"Failed to download the GeoSite or GeoIP file", "error page"}),
    // Sign-in by a mailed code on a desktop whose secret service is not there.
    {"secret_store",
     [](FailureWalkTest& t, const QDir& root) {
         t.signInServer.emplace(QString::fromLatin1(kSignInKey));
         writeSignInBackend(root, t.signInServer->baseUrl());
     },
     [](FailureWalkTest& t) {
         t.desktop->root()->navigator().go(QStringLiteral("/setting/account"));
         auto* byEmail = t.waitVisible<QPushButton>("loginByEmail");
         ASSERT_NE(byEmail, nullptr);
         byEmail->click();
         auto* email = t.waitVisible<QLineEdit>("loginEmail");
         ASSERT_NE(email, nullptr);
         QTest::keyClicks(email, QStringLiteral("ann@example.com"));
         t.waitVisible<QPushButton>("loginSend")->click();
         ASSERT_TRUE(processEventsUntil([&] { return t.signInServer->codeFor(QStringLiteral("ann@example.com")).has_value(); }, 20s))
             << t.seen().join(" | ").toStdString();
         // The code came; the session it gives cannot be kept.
         auto* secrets = dynamic_cast<platform::fakes::MemorySecureStore*>(&t.services->secureStore());
         ASSERT_NE(secrets, nullptr);
         secrets->unavailable = true;
         QTest::keyClicks(t.waitVisible<QLineEdit>("loginCode"), *t.signInServer->codeFor(QStringLiteral("ann@example.com")));
         t.waitVisible<QPushButton>("loginSubmit")->click();
     },
     {"无法保存登录状态", "密钥服务"},
     {"Cannot keep the session", "secret service"},
     "secret store error: No secret service is available",
     [](FailureWalkTest& t) {
         QStringList misses;
         if (t.services->auth().currentUser()) misses << "a user is signed in whose session was not kept";
         if (t.services->authController().state().user) misses << "the window shows a user whose session was not kept";
         return misses;
     }},
    // Sign-in through a provider with no browser on the desktop.
    {"sign_in_without_a_browser",
     [](FailureWalkTest&, const QDir& root) { writeSignInBackend(root, QStringLiteral("http://127.0.0.1:9/auth")); },
     [](FailureWalkTest& t) {
         t.browser->refuse = true;
         t.desktop->root()->navigator().go(QStringLiteral("/setting/account"));
         auto* google = t.waitVisible<QPushButton>("loginByGoogle");
         ASSERT_NE(google, nullptr);
         google->click();
         processEventsUntil([&] { return t.queue().current().has_value(); }, 20s);
     },
     {"无法打开 http://127.0.0.1:9/auth/"},
     {"Cannot open http://127.0.0.1:9/auth/"},
     "sign-in page",
     [](FailureWalkTest& t) {
         QStringList misses;
         const auto shown = t.queue().current();
         if (t.browser->opened.isEmpty()) return QStringList{"no browser was asked"};
         const QString address = t.browser->opened.last().toDisplayString();
         if (!shown || !shown->copy || shown->copy->text != address) misses << "the address is not there to copy";
         if (shown && !shown->text.contains(address)) misses << "the message does not name the address";
         return misses;
     }},
    // The database refuses the new nodes as a full disk does, through SQLite's own failure.
    {"database_write",
     nullptr,
     [](FailureWalkTest& t) {
         auto connection = db::Connection::open(db::databaseFilePath(t.support()));
         connection->exec(QStringLiteral("CREATE TRIGGER refuse_nodes BEFORE INSERT ON outbound_handlers "
                                         "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"));
         connection.reset();
         t.importFromClipboard(QStringLiteral("socks://Ym9iOnB3@127.0.0.1:2001#refused"), QStringLiteral("refused"));
     },
     {"添加节点失败", "磁盘空间不足"},
     {"Failed to add nodes", "disk is full"},
     "database or disk is full",
     [](FailureWalkTest& t) {
         QStringList misses;
         if (t.rowsOf("outbound_handlers") != 0) misses << "a node was stored";
         if (t.rowsOf("outbound_handler_groups", "name = 'refused'") != 0) misses << "the group was stored without its nodes";
         // The node page lists what the database holds: no such node (its table may be hidden
         // behind the empty list's note), no such group.
         auto* table = t.desktop->root()->findChild<QTableView*>(QStringLiteral("nodeTable"));
         for (int row = 0; table && table->model() && row < table->model()->rowCount(); ++row)
             for (int column = 0; column < table->model()->columnCount(); ++column)
                 if (table->model()->index(row, column).data().toString().contains(QLatin1String("refused")))
                     return misses << "the node table lists a node the database refused";
         if (auto* chips = t.desktop->root()->findChild<ui::ChoiceChips*>(QStringLiteral("nodeGroupChips")))
             if (chips->keys().join(' ').contains(QLatin1String("refused"))) misses << "the group bar shows a group the database refused";
         return misses;
     }},
    // The core's decoder fails on the pasted links.
    {"core_call",
     [](FailureWalkTest& t, const QDir&) {
         t.controlCore(R"({"failures": {"Decode": {"code": "INTERNAL", "message": "decoder stopped", "count": 1}}})");
     },
     [](FailureWalkTest& t) { t.startClipboardImport(QStringLiteral("socks://Ym9iOnB3@127.0.0.1:2001#n")); },
     {"获取节点失败", "decoder stopped"},
     {"Failed to get nodes", "decoder stopped"},
     "decoder stopped",
     [](FailureWalkTest& t) {
         return t.rowsOf("outbound_handlers") != 0 ? QStringList{"a node was stored"} : QStringList{};
     }},
    // Nothing on the clipboard to import.
    {"clipboard_empty",
     nullptr,
     [](FailureWalkTest& t) { t.startClipboardImport(QString()); },
     {"剪贴板无内容"},
     {"clipboard is empty"},
     nullptr},
    // Imports in a row, each with a line that failed, so that each result stays until dismissed.
    {"import_burst",
     nullptr,
     [](FailureWalkTest& t) {
         t.desktop->root()->navigator().go(QStringLiteral("/node"));
         for (int i = 1; i <= 8; ++i) {
             QStringList links;
             for (int n = 0; n < i; ++n) links << QStringLiteral("socks://Ym9iOnB3@127.0.0.1:%1#n%1").arg(2000 + n);
             links << QStringLiteral("trojan://secret@127.0.0.1:70000#bad");
             t.importFromClipboard(links.join('\n'), QStringLiteral("burst"));
             if (::testing::Test::HasFatalFailure()) return;
             ++t.imports;
         }
         // Its own four seconds after the first, the latest shows and nothing older waits.
         processEventsUntil([&] {
             return t.queue().waitingCount() == 0 && t.queue().current() &&
                    t.queue().current()->text.contains(QLatin1String("8"));
         }, 10s);
     },
     {"8"},
     {"8"},
     nullptr,
     [](FailureWalkTest& t) {
         QStringList misses;
         if (t.queue().waitingCount() > 0)
             misses << QString("%1 older import results still wait their turn").arg(t.queue().waitingCount());
         if (!t.queue().current() || !t.queue().current()->text.contains(QLatin1String("8")))
             misses << "the latest result is not the one shown";
         return misses;
     }},
};

TEST_P(FailureWalkTest, TheFailureIsToldWhereTheUserIsAndKept) {
    const Boundary& b = boundary();
    b.act(*this);
    ASSERT_FALSE(HasFatalFailure());
    QStringList misses;
    // Where the user is: the window's message bar, or the tray for a hidden window.
    QString told;
    if (b.fromTheTray) {
        told = trayNotice();
        if (told.isEmpty()) misses << "nothing reached the tray (the window is hidden); the bar said: " + seen().join(" | ");
    } else {
        processEventsUntil([&] {
            for (const QString& s : seen())
                if (s.contains(chinese() ? b.zh.first() : b.en.first())) return true;
            return false;
        }, 20s);
        for (const QString& s : seen())
            if (s.contains(chinese() ? b.zh.first() : b.en.first())) told = s;
        if (told.isEmpty()) misses << "nothing was said; the bar said: " + seen().join(" | ");
    }
    for (const QString& word : chinese() ? b.zh : b.en)
        if (!told.isEmpty() && !told.contains(word)) misses << "the message lacks \"" + word + "\": " + told;
    static const QRegularExpression cjk(QStringLiteral("[\\x{3400}-\\x{9fff}]"));
    if (!told.isEmpty() && told.section('\n', 0, 0).contains(cjk) != chinese())
        misses << "the message is not in the interface's language: " + told;
    // In the file the user can send, not only in what the program prints.
    const auto logFile = [this] {
        QFile file(QDir(support()).filePath("app_logs/latest.txt"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    if (b.logged && !processEventsUntil([&] { return logFile().contains(b.logged); }, 10s))
        misses << QString("the log file has no \"%1\" line").arg(b.logged);
    if (b.outcome) misses << b.outcome(*this);
    EXPECT_TRUE(misses.isEmpty()) << b.name << ":\n  " << misses.join("\n  ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Boundaries, FailureWalkTest,
                         ::testing::Combine(::testing::ValuesIn([] {
                                                std::vector<const Boundary*> all;
                                                for (const Boundary& b : kBoundaries) all.push_back(&b);
                                                return all;
                                            }()),
                                            ::testing::Values(settings::Language::en, settings::Language::zh)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)->name) +
                                    (std::get<1>(info.param) == settings::Language::en ? "_English" : "_Chinese");
                         });

// Start-up in a place the program cannot use: it says why in a box, in the system's language,
// as well as on standard error, and opens no profile.
TEST(StartPlaceWalk, AStartInAPlaceItCannotUseSaysWhyAndOpensNoProfile) {
    struct Case {
        const char* name;
        bool homeNotUtf8;
        int runtimeBytes;  // the runtime folder's path length; 0 for a short one
        const char* zh;
        const char* en;
    };
    const Case cases[] = {
        {"home_not_utf8", true, 0, "HOME", "HOME"},
        {"runtime_folder_too_long", false, 200, "XDG_RUNTIME_DIR", "XDG_RUNTIME_DIR"},
    };
    static const QRegularExpression cjk(QStringLiteral("[\\x{3400}-\\x{9fff}]"));
    for (const Case& c : cases) {
        for (const bool chinese : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (chinese ? " zh" : " en"));
            QTemporaryDir root;
            ASSERT_TRUE(root.isValid());
            // Bytes 0xff 0xfe end the name of a home that is no UTF-8 text.
            const QByteArray home = QFile::encodeName(root.path()) + (c.homeNotUtf8 ? "/h\xff\xfe" : "/home");
            ASSERT_EQ(::mkdir(home.constData(), 0700), 0);
            QString runtime = root.filePath("run");
            if (c.runtimeBytes > 0) runtime += '/' + QString(c.runtimeBytes - runtime.size() - 1, 'r');
            ASSERT_TRUE(QDir().mkpath(runtime));
            QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("QT_QPA_PLATFORM", "offscreen");
            environment.insert("XDG_RUNTIME_DIR", runtime);
            environment.insert("OMBRIX_TEST_KNOB_PRINT_START_FAILURE", "1");
            environment.insert("LANGUAGE", chinese ? "zh_CN" : "en_US");
            environment.insert("HOME", root.filePath(c.homeNotUtf8 ? "h" : "home"));
            for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "DBUS_SESSION_BUS_ADDRESS"})
                environment.remove(name);
            QProcess program;
            program.setProcessEnvironment(environment);
            // The shell puts HOME's bytes as they are: the environment's texts would be UTF-8.
            const QString start = c.homeNotUtf8 ? QStringLiteral("HOME=\"$HOME$(printf '\\377\\376')\" exec \"$0\"")
                                                : QStringLiteral("exec \"$0\"");
            program.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), start, QStringLiteral(OMBRIX_PROGRAM_PATH)});
            ASSERT_TRUE(program.waitForStarted(60000));
            const bool ended = program.waitForFinished(60000);
            if (!ended) {
                program.kill();
                program.waitForFinished(5000);
            }
            QStringList misses;
            if (!ended) misses << "it started in that place";
            else if (program.exitCode() != 1) misses << QString("exit code %1").arg(program.exitCode());
            const QString box = QString::fromUtf8(program.readAllStandardOutput());
            const QString errors = QString::fromUtf8(program.readAllStandardError());
            if (!box.contains(QLatin1String("start failure box:"))) misses << "no box: stderr said " + errors;
            else if (!box.contains(QLatin1String(chinese ? c.zh : c.en)) || box.contains(cjk) != chinese)
                misses << "the box does not say it in the system's language: " + box;
            if (!errors.contains(QLatin1String(c.en))) misses << "standard error does not say it: " + errors;
            QDirIterator made(root.path(), {QStringLiteral("ombrix")}, QDir::Dirs, QDirIterator::Subdirectories);
            if (made.hasNext()) misses << "a profile was opened at " + made.next();
            EXPECT_TRUE(misses.isEmpty()) << misses.join("\n  ").toStdString();
        }
    }
}

} // namespace
} // namespace host
