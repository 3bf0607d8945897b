// Sign-in through the whole program: the deployment file, the fake back end on 127.0.0.1, the
// browser's return through the single-instance hand-over, and the files the run leaves.
#include "AuthController.h"
#include "AuthUserStore.h"
#include "ClientServices.h"
#include "DeepLinkSource.h"
#include "DesktopApp.h"
#include "DesktopWindow.h"
#include "FakeAuthServer.h"
#include "InstanceGate.h"
#include "SettingsStore.h"
#include "SnackBarQueue.h"
#include "StartUp.h"
#include "fakes/FakeAdminRights.h"
#include "fakes/MemorySecureStore.h"
#include "fakes/RecordingSystemProxy.h"
#include "linux/DesktopEntryUrlSchemeRegistrar.h"
#include "linux/LocalSocketSingleInstance.h"

#include "CapturedLog.h"
#include "Clock.h"
#include "RunTask.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace host {
namespace {

using namespace std::chrono_literals;
using engine::testing::processEventsUntil;

const QString kKey = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJyb2xlIjoiYW5vbiJ9.stack-signature");

// A browser that follows the authorize address to its 302 and opens the target as the desktop
// would: a second start of the program with the link, handed to the running one.
class HandingOverBrowser final : public platform::UrlLauncher {
public:
    explicit HandingOverBrowser(QString socketPath) : m_socketPath(std::move(socketPath)) {}
    QCoro::Task<bool> openUrl(QUrl url) override {
        opened.append(url);
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply* reply = m_network.get(request);
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
            reply->deleteLater();
            const QString link = QString::fromUtf8(reply->rawHeader("Location"));
            m_second.start(QStringLiteral(SHELL_INSTANCE_HELPER), {m_socketPath, link});
        });
        co_return true;
    }
    bool secondStartEnded() const { return m_second.state() == QProcess::NotRunning && m_second.exitCode() == 0; }
    QList<QUrl> opened;

private:
    QString m_socketPath;
    QNetworkAccessManager m_network;
    QProcess m_second;
};

void writeDeployment(const QString& path, const QString& url) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QJsonObject backend{{"url", url}, {"publicKey", kKey}};
    file.write(QJsonDocument(QJsonObject{{"backend", backend}}).toJson());
}

class AccountStackTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        root = QDir(home.path());
        ASSERT_TRUE(root.mkpath("support") && root.mkpath("assets/assets/geo"));
        // Geo data in place and current: a download with no mirror would fail and say so.
        for (const char* geo : {"support/geosite.dat", "support/geoip.dat"}) {
            QFile file(root.filePath(geo));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        settings::SettingsStore(root.filePath("support")).setLastGeoUpdate(QDateTime::currentDateTime());
        writeDeployment(root.filePath("deployment.json"), server.baseUrl());
        instance = std::make_unique<platform::linux::LocalSocketSingleInstance>(root.filePath("i.sock"));
        gate = std::make_unique<shell::InstanceGate>(*instance, links, [] {});
        ASSERT_EQ(gate->start({}), shell::InstanceStart::runAsFirst);
        start();
    }
    void TearDown() override { stop(); }
    // Work on the database worker lands first; then, as the program ends, calls still on their
    // way are cancelled and answered while their owners live.
    void stop() {
        desktop.reset();
        if (!services) return;
        engine::testing::processEventsFor(200ms);
        services->endCoreConnections();
        services.reset();
    }
    void start() {
        stop();
        auto browserPtr = std::make_unique<HandingOverBrowser>(root.filePath("i.sock"));
        browser = browserPtr.get();
        auto rights = std::make_unique<platform::fakes::FakeAdminRights>();
        rights->elevated = false;
        ClientPlatform platform{std::make_unique<platform::fakes::RecordingSystemProxy>(),
                                QStringLiteral(DEVCORE_LIBRARY_PATH),
                                root.filePath("assets"),
                                std::move(rights),
                                core::GeoSources{{}, {}},
                                std::make_unique<platform::linux::DesktopEntryUrlSchemeRegistrar>(
                                    root.filePath("data"), root.filePath("config"), QStringLiteral("ombrix")),
                                std::make_unique<SharedSecrets>(secrets),
                                std::move(browserPtr),
                                root.filePath("deployment.json"),
                                nullptr};
        services = std::make_unique<ClientServices>(root.filePath("support"), std::move(platform));
        desktop = std::make_unique<DesktopApp>(*services, links, false);
        services->setInitWindow([this] { return desktop->initWindow(); });
        engine::testing::runTask(shell::startUp(*services, clock));
        desktop->runRoot();
        shownSub = services->snackBars().shown().subscribe([this](std::optional<settings::SnackBarMessage> message) {
            if (message) shownTexts << message->text;
        });
    }

    // The secure store outlives a run, as the desktop's does.
    class SharedSecrets final : public platform::SecureStore {
    public:
        explicit SharedSecrets(platform::fakes::MemorySecureStore& store) : m_store(store) {}
        QCoro::Task<std::optional<QString>> read(QString key) override { return m_store.read(std::move(key)); }
        QCoro::Task<> write(QString key, QString value) override { return m_store.write(std::move(key), std::move(value)); }
        QCoro::Task<> remove(QString key) override { return m_store.remove(std::move(key)); }

    private:
        platform::fakes::MemorySecureStore& m_store;
    };

    QTemporaryDir home;
    QDir root;
    engine::testing::CapturedLog log;
    engine::SystemClock clock;
    account::testing::FakeAuthServer server{kKey};
    platform::fakes::MemorySecureStore secrets;
    shell::DeepLinkSource links;
    std::unique_ptr<platform::linux::LocalSocketSingleInstance> instance;
    std::unique_ptr<shell::InstanceGate> gate;
    HandingOverBrowser* browser = nullptr;
    std::unique_ptr<ClientServices> services;
    std::unique_ptr<DesktopApp> desktop;
    QStringList shownTexts;
    engine::Subscription shownSub;
};

TEST_F(AccountStackTest, ProviderSignInReturnsThroughTheHandOverAndSurvivesARestart) {
    ASSERT_TRUE(services->auth().isAvailable());
    // A login-callback while nothing is pending signs nobody in and says nothing.
    links.push(QStringLiteral("ombrix://login-callback/?code=stray"));
    EXPECT_TRUE(engine::testing::holdsFor([&] { return shownTexts.isEmpty(); }, 300ms));

    engine::testing::runTask(services->auth().signInWithProvider(account::AuthProvider::google));
    ASSERT_TRUE(processEventsUntil([&] { return services->auth().currentUser().has_value(); }));
    EXPECT_TRUE(processEventsUntil([&] { return shownTexts.contains("Login Success"); }));
    EXPECT_EQ(services->authController().state().user->email, "google-user@example.com");
    EXPECT_TRUE(processEventsUntil([&] { return browser->secondStartEnded(); }));
    // The link's code is never logged.
    EXPECT_FALSE(log.contains("code=")) << log.text();

    start();
    ASSERT_TRUE(services->auth().currentUser().has_value());
    EXPECT_EQ(services->authController().state().user->email, "google-user@example.com");
}

TEST_F(AccountStackTest, NoTokenCodeOrVerifierReachesTheSettingsOrTheLogFiles) {
    engine::testing::runTask(services->auth().sendLoginCode(QStringLiteral("ann@example.com")));
    const QString code = *server.codeFor(QStringLiteral("ann@example.com"));
    engine::testing::runTask(services->auth().verifyLoginCode(QStringLiteral("ann@example.com"), code));
    engine::testing::runTask(services->auth().signInWithProvider(account::AuthProvider::microsoft));
    ASSERT_TRUE(processEventsUntil([&] { return shownTexts.contains("Login Success"); }));
    desktop.reset();
    services.reset();  // settings and logs are flushed

    QStringList secretsSeen = server.secretsSeen();
    for (const QString& value : secrets.entries) secretsSeen << value;
    ASSERT_GE(secretsSeen.size(), 5);
    int files = 0;
    for (QDirIterator it(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QByteArray bytes = file.readAll();
        ++files;
        for (const QString& secret : secretsSeen)
            EXPECT_FALSE(bytes.contains(secret.toUtf8())) << file.fileName().toStdString() << " holds a secret";
    }
    EXPECT_GT(files, 1);
    for (const QString& secret : secretsSeen) EXPECT_FALSE(log.contains(secret.toStdString())) << "the log holds a secret";
}

TEST(AccountStart, WithoutADeploymentOnlySignInIsOff) {
    QTemporaryDir home;
    const QDir root(home.path());
    engine::testing::CapturedLog log;
    ClientPlatform platform;
    platform.coreLibraryPath = QStringLiteral(DEVCORE_LIBRARY_PATH);
    platform.assetRoot = root.filePath("assets");
    platform.geoSources = core::GeoSources{{}, {}};
    platform.secureStore = std::make_unique<platform::fakes::MemorySecureStore>();
    platform.systemProxy = std::make_unique<platform::fakes::RecordingSystemProxy>();
    platform.deploymentFile = root.filePath("missing.json");
    ClientServices services(root.filePath("support"), std::move(platform));
    engine::SystemClock clock;
    engine::testing::runTask(shell::startUp(services, clock));
    EXPECT_FALSE(services.auth().isAvailable());
    EXPECT_FALSE(services.authController().state().user.has_value());
    EXPECT_TRUE(log.contains("initBackendClient error, sign-in is unavailable")) << log.text();
    EXPECT_NO_THROW(services.database());
    processEventsUntil([] { return false; }, 200ms);
    services.endCoreConnections();
}

} // namespace
} // namespace host
