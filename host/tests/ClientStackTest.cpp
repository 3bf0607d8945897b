#include "AppDatabase.h"
#include "AppRoot.h"
#include "ClientServices.h"
#include "ConnectButton.h"
#include "ConnectionController.h"
#include "ConnectionHolder.h"
#include "SettingsStore.h"
#include "SnackBarQueue.h"
#include "StartUp.h"
#include "XApiClient.h"
#include "fakes/FakeAdminRights.h"
#include "fakes/RecordingSystemProxy.h"

#include "Clock.h"
#include "RunTask.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace host {
namespace {

using namespace std::chrono_literals;

// The development core's own record of the calls it served, read through its test export.
QStringList journalNames() {
    void* handle = ::dlopen(DEVCORE_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD);
    if (!handle) return {};
    using TextFn = char* (*)();
    using FreeFn = void (*)(char*);
    auto journal = reinterpret_cast<TextFn>(::dlsym(handle, "XDevcoreJournal"));
    auto release = reinterpret_cast<FreeFn>(::dlsym(handle, "FreeString"));
    QStringList names;
    if (journal && release) {
        char* text = journal();
        for (const QJsonValue& entry : QJsonDocument::fromJson(QByteArray(text)).array())
            names << entry[QStringLiteral("name")].toString();
        release(text);
    }
    ::dlclose(handle);
    return names;
}

void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

class ClientStackTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(support.isValid());
        ASSERT_TRUE(assets.isValid());
        touch(assets.filePath("assets/geo/simplified_geosite.dat"));
        touch(assets.filePath("assets/geo/simplified_geoip.dat"));
        // Present geo files: nothing is fetched from outside.
        touch(QDir(support.path()).filePath("geosite.dat"));
        touch(QDir(support.path()).filePath("geoip.dat"));
        auto proxy = std::make_unique<platform::fakes::RecordingSystemProxy>();
        desktopProxy = proxy.get();
        auto rights = std::make_unique<platform::fakes::FakeAdminRights>();
        rights->elevated = false;
        services = std::make_unique<ClientServices>(
            support.path(), ClientPlatform{std::move(proxy), QStringLiteral(DEVCORE_LIBRARY_PATH), assets.path(),
                                           std::move(rights), core::GeoSources{{}, {}}});
        shell::SettingsStore(support.path()).setInboundMode(shell::InboundMode::systemProxy);
        engine::testing::runTask(shell::startUp(*services, clock));
        home = std::make_unique<shell::HomeServices>(shell::HomeServices{
            services->connectionHolder(), services->nodeSelection(), services->customRouteModes(),
            services->runningAsAdministrator(), {}, &services->snackBars()});
        root = std::make_unique<shell::AppRoot>(services->settings(), services->language(), *home);
        shownSubscription = services->snackBars().shown().subscribe([this](std::optional<shell::SnackBarMessage> m) {
            if (m) shownTexts << m->text;
        });
        root->resize(1000, 700);
        root->show();
        engine::testing::drainEvents();
    }
    void TearDown() override {
        root.reset();
        // Let the last replies of the core arrive before the services go.
        engine::testing::processEventsUntil([] { return false; }, 200ms);
    }

    shell::ConnectButton* visibleConnectButton() {
        for (auto* button : root->findChildren<shell::ConnectButton*>())
            if (button->isVisible()) return button;
        return nullptr;
    }
    core::XStatus status() { return services->connectionHolder().state().status; }

    engine::SystemClock clock;
    QStringList shownTexts;
    engine::Subscription shownSubscription;
    QTemporaryDir support;
    QTemporaryDir assets;
    platform::fakes::RecordingSystemProxy* desktopProxy = nullptr;
    std::unique_ptr<ClientServices> services;
    std::unique_ptr<shell::HomeServices> home;
    std::unique_ptr<shell::AppRoot> root;
};

TEST_F(ClientStackTest, StartUpLeavesTheApiClientReadyAndTheDatabaseOpen) {
    ASSERT_TRUE(engine::testing::processEventsUntil([&] { return services->xApiClient().isReady(); }, 10s));
    EXPECT_TRUE(journalNames().contains("StartApiServer"));
    EXPECT_TRUE(QFileInfo::exists(services->database().filePath()));
    EXPECT_FALSE(services->runningAsAdministrator());
}

TEST_F(ClientStackTest, ConnectButtonConnectsInSystemProxyModeAndDisconnectsAgain) {
    auto* button = visibleConnectButton();
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(engine::testing::processEventsUntil([&] { return status() == core::XStatus::disconnected; }, 10s));

    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(engine::testing::processEventsUntil([&] { return status() == core::XStatus::connected; }, 20s))
        << "status " << core::toString(status()).toStdString() << ", message "
        << shownTexts.join(" | ").toStdString();
    EXPECT_TRUE(journalNames().contains("Start"));
    ASSERT_TRUE(engine::testing::processEventsUntil([&] { return desktopProxy->current.has_value(); }, 5s));
    EXPECT_TRUE(desktopProxy->current->server.has_value());

    ASSERT_TRUE(engine::testing::processEventsUntil([&] { return !button->isBusy(); }, 5s));
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(engine::testing::processEventsUntil([&] { return status() == core::XStatus::disconnected; }, 20s))
        << "status " << core::toString(status()).toStdString();
    EXPECT_TRUE(journalNames().contains("Stop"));
    ASSERT_TRUE(engine::testing::processEventsUntil([&] { return !desktopProxy->current.has_value(); }, 5s));
    EXPECT_EQ(desktopProxy->calls.last(), "remove");
}

} // namespace
} // namespace host
