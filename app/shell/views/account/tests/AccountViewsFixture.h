#pragma once

#include "SettingsFixture.h"

#include "AccountPage.h"
#include "AuthController.h"
#include "AuthUserStore.h"
#include "FakeAuthServer.h"
#include "SignInNotices.h"

#include "fakes/MemorySecureStore.h"
#include "fakes/RecordingUrlLauncher.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace shell::testing {

inline const QString kViewsTestKey = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJyb2xlIjoiYW5vbiJ9.views-signature");

class ShownNotices final : public account::SignInNotices {
public:
    void signedInFromLink() override { shown.append(QStringLiteral("Login Success")); }
    void signInFromLinkFailed(const engine::AppError& error) override { shown.append(error.text()); }
    QStringList shown;
};

// The settings root with the account over the fake back end and a memory secure store.
class AccountViewsFixture : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        makeAccount(false);
    }
    void TearDown() override {
        SettingsFixture::TearDown();
        engine::testing::processEventsFor();
    }
    void makeAccount(bool elevated) {
        authController.reset();
        store.reset();
        store = std::make_unique<account::AuthUserStore>(
            account::AuthUserStore::Services{&client, secrets, browser, clock, notices});
        authController = std::make_unique<account::AuthController>(*store);
        accountServices = AccountPageServices{store.get(), authController.get(), &clock, elevated};
    }
    // Types into the visible field of that name.
    void type(const char* field, const QString& text) {
        QLineEdit* edit = shown<QLineEdit>(field);
        ASSERT_NE(edit, nullptr) << field;
        edit->setText(text);
    }
    void click(const char* button) {
        QPushButton* found = shown<QPushButton>(button);
        ASSERT_NE(found, nullptr) << button;
        QTest::mouseClick(found, Qt::LeftButton);
    }
    bool waitShown(const char* objectName) {
        return engine::testing::processEventsUntil([&] { return shown<QWidget>(objectName) != nullptr; });
    }
    // Signs in through the e-mail form as a user would.
    void signInByEmail(const QString& email = QStringLiteral("ann@example.com")) {
        click("loginByEmail");
        ASSERT_TRUE(waitShown("loginEmail"));
        type("loginEmail", email);
        click("loginSend");
        ASSERT_TRUE(engine::testing::processEventsUntil([&] { return server.codeFor(email).has_value(); }));
        type("loginCode", *server.codeFor(email));
        click("loginSubmit");
        ASSERT_TRUE(waitShown("accountEmail"));
    }

    account::testing::FakeAuthServer server{kViewsTestKey, 0, [this] { return clock.now().toSecsSinceEpoch(); }};
    account::AuthClient client{account::Deployment{QUrl(server.baseUrl()), kViewsTestKey}, clock};
    platform::fakes::MemorySecureStore secrets;
    platform::fakes::RecordingUrlLauncher browser;
    ShownNotices notices;
    std::unique_ptr<account::AuthUserStore> store;
    std::unique_ptr<account::AuthController> authController;
};

} // namespace shell::testing
