// Each boundary where the program meets the outside, made to fail under a user's action: the user
// is told, in the interface's language, where they are (the window, or the tray when the window
// is hidden); what the window shows is what was kept; and the log holds the failure too.
#include "ClientStackFixture.h"

#include "AppRoot.h"
#include "DesktopWindow.h"
#include "Navigator.h"
#include "SettingItem.h"
#include "SettingsStore.h"
#include "SnackBarQueue.h"
#include "SnackBarView.h"
#include "ToggleSwitch.h"
#include "TrayIcon.h"
#include "fakes/RecordingUrlLauncher.h"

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
#include <QTcpServer>
#include <QTest>
#include <QToolButton>

#include <functional>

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
        QGuiApplication::clipboard()->setText(links);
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
        auto* prompt = waitVisible<QDialog>("promptTextDialog");
        ASSERT_NE(prompt, nullptr);
        auto* field = prompt->findChild<QLineEdit*>(QStringLiteral("promptField"));
        QTest::keyClicks(field, group);
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_TRUE(processEventsUntil([&] { return visible<QDialog>("promptTextDialog") == nullptr; }, 10s));
    }

    LocalHttpServer mirror;
    QTcpServer portHolder;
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
};

QStringList noMiss(FailureWalkTest&) { return {}; }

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
         const QString file = QDir(t.support()).filePath("settings.ini");
         QFile::remove(file);
         ASSERT_TRUE(QDir(t.support()).mkdir("settings.ini"));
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
     noMiss},
    // The same on the subscriptions page, whose switch also tells the core; the program then
    // ends with the write still failing, as a logout does.
    {"settings_file_auto_update",
     nullptr,
     [](FailureWalkTest& t) {
         const QString file = QDir(t.support()).filePath("settings.ini");
         QFile::remove(file);
         ASSERT_TRUE(QDir(t.support()).mkdir("settings.ini"));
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
     noMiss},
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
    geoCase("geo_not_found", {404, "Not Found"}, {"下载 GeoSite 或 GeoIP 文件失败", "404"},
            {"Failed to download the GeoSite or GeoIP file", "404"}),
    geoCase("geo_cut_short", {200, QByteArray(4000, '\x0a'), 100}, {"下载 GeoSite 或 GeoIP 文件失败"},
            {"Failed to download the GeoSite or GeoIP file"}),
    geoCase("geo_error_page", {200, "<!DOCTYPE html><html><body>Rate limited</body></html>"},
            {"下载 GeoSite 或 GeoIP 文件失败", "错误页面"}, {"Failed to download the GeoSite or GeoIP file", "error page"}),
    // Sign-in through a provider with no browser on the desktop.
    {"sign_in_without_a_browser",
     [](FailureWalkTest&, const QDir& root) {
         QFile file(root.filePath("deployment.json"));
         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         const QJsonObject backend{{"url", "http://127.0.0.1:9/auth"}, {"publicKey", "eyJhbGciOiJIUzI1NiJ9.eyJyb2xlIjoiYW5vbiJ9.stack-signature"}};
         file.write(QJsonDocument(QJsonObject{{"backend", backend}}).toJson());
     },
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
