/*
 * Drives the account entry as a user would, by clicks and typing in a window, against a scripted
 * server, a secret store and a clock that the tests control. Each test sets up its conditions,
 * calls showRoot and then looks up widgets by object name. Steps that need the event loop are
 * awaited with waitShown or processEventsUntil. What has to be in place when the pages are built,
 * such as the services, is set before showRoot.
 */
#include "AccountViewsFixture.h"

#include "Navigator.h"

#include <QDialog>

using namespace shell;
using namespace shell::testing;
using namespace std::chrono_literals;
using engine::testing::processEventsUntil;

namespace {

using AccountPagesTest = AccountViewsFixture;

TEST_F(AccountPagesTest, EmailSignInClosesTheFormAndTheAccountShowsTheAddress) {
    showRoot(1000, "/setting/account");
    ASSERT_NE(shown<QWidget>("loginPage"), nullptr);
    signInByEmail();
    // The editor closes through the event loop, so its end is awaited and not checked at once.
    EXPECT_TRUE(processEventsUntil([&] { return shown<QWidget>("emailCodeLoginForm") == nullptr; }));
    EXPECT_EQ(root->navigator().location(), "/setting/account");
    EXPECT_EQ(shown<QLabel>("accountEmail")->text(), "ann@example.com");
    EXPECT_EQ(shown<QPushButton>("accountLogout")->text(), "Logout");
}

TEST_F(AccountPagesTest, TheFormIsADialogFrom600AndAPageBelow) {
    struct Case {
        int width;
        bool dialog;
    };
    // The two widths on either side of the limit: 600 still gives a dialog, 599 already a page.
    for (const Case c : {Case{600, true}, Case{599, false}}) {
        SCOPED_TRACE(c.width);
        showRoot(c.width, "/setting/account");
        click("loginByEmail");
        ASSERT_TRUE(waitShown("emailCodeLoginForm"));
        QWidget* form = shown<QWidget>("emailCodeLoginForm");
        const QDialog* dialog = qobject_cast<QDialog*>(form->window());
        // The null test comes first, as the page case has no dialog to ask for a name.
        EXPECT_EQ(dialog != nullptr && dialog->objectName() == "editorDialog", c.dialog);
        // As a page the form lies inside the root's own window; as a dialog it has a window of its
        // own.
        EXPECT_EQ(form->window() == root->window(), !c.dialog);
        if (c.dialog) {
            EXPECT_EQ(dialog->accessibleName(), "Login by Email");
        }
    }
}

TEST_F(AccountPagesTest, ElevatedRunsOfferTheEmailSignInOnly) {
    // Comes before showRoot, because the login page decides in its constructor which buttons to
    // make.
    makeAccount(true);
    showRoot(1000, "/setting/account");
    EXPECT_NE(shown<QPushButton>("loginByEmail"), nullptr);
    // Looked up with findChild and not shown: the button must not exist at all, not merely be
    // hidden.
    EXPECT_EQ(root->findChild<QPushButton*>("loginByGoogle"), nullptr);
    EXPECT_EQ(root->findChild<QPushButton*>("loginByMicrosoft"), nullptr);
}

TEST_F(AccountPagesTest, WithoutABackEndTheAccountSaysSignInIsUnavailable) {
    // Empty services leave both auth and controller null, which is the case of an installation
    // without sign-in.
    accountServices = {};
    struct Case {
        QStringList languages;
        QString text;
    };
    for (const Case& c : {Case{{"en-US"}, "Sign-in is unavailable"}, Case{{"zh-CN"}, "无法登录"}}) {
        showRoot(1000, "/setting/account", c.languages);
        QLabel* notice = shown<QLabel>("signInUnavailable");
        ASSERT_NE(notice, nullptr);
        EXPECT_TRUE(notice->text().contains(c.text)) << notice->text().toStdString();
    }
}

TEST_F(AccountPagesTest, FailedSendShowsItsErrorAndCountsDown) {
    showRoot(1000, "/setting/account");
    click("loginByEmail");
    ASSERT_TRUE(waitShown("loginEmail"));
    type("loginEmail", "ann@example.com");
    // The answer is set before the click that asks for it. Its msg field comes back below as the
    // Details line of the error.
    server.script("/auth/v1/otp", {429, R"({"msg":"Email rate limit exceeded"})"});
    click("loginSend");
    // A refused send starts the countdown too, so the user cannot retry at once.
    ASSERT_TRUE(waitShown("resendCountdown"));
    EXPECT_EQ(shown<QLabel>("loginCodeError")->text(),
              "Too many requests. Wait a moment and try again.\nDetails: Email rate limit exceeded");
    EXPECT_EQ(shown<QLabel>("resendCountdown")->text(), "60s");
    // The button still exists in the stack, but the countdown's page covers it, so shown does not
    // find it.
    EXPECT_EQ(shown<QPushButton>("loginSend"), nullptr);
    // Zero is displayed for a second of its own: after 60 seconds the label reads "0s", and only
    // the 61st brings the Send button back.
    clock.advance(60s);
    EXPECT_EQ(shown<QLabel>("resendCountdown")->text(), "0s");
    clock.advance(1s);
    EXPECT_TRUE(waitShown("loginSend"));
}

TEST_F(AccountPagesTest, NoSecretServiceSaysTheSessionCannotBeKept) {
    // The store fails before anything is sent, so the user learns of it without a code being
    // mailed; the last check finds no request to the server.
    secrets.unavailable = true;
    showRoot(1000, "/setting/account");
    click("loginByEmail");
    ASSERT_TRUE(waitShown("loginEmail"));
    type("loginEmail", "ann@example.com");
    click("loginSend");
    ASSERT_TRUE(waitShown("loginCodeError"));
    EXPECT_TRUE(shown<QLabel>("loginCodeError")->text().startsWith("Cannot keep the session"));
    EXPECT_TRUE(server.requestsTo("/auth/v1/otp").isEmpty());
}

TEST_F(AccountPagesTest, LogoutOnANetworkFailureSaysSoAndSignsOut) {
    showRoot(1000, "/setting/account");
    signInByEmail();
    server.script("/auth/v1/logout", {200, "{}", 1});
    click("accountLogout");
    // The failed request does not keep the user signed in: the login page returns, the message
    // follows, and the stored session is gone.
    ASSERT_TRUE(waitShown("loginPage"));
    EXPECT_TRUE(processEventsUntil([&] { return snackBarText() == "Log out failed"; }));
    EXPECT_FALSE(secrets.entries.contains(account::AuthUserStore::sessionKey()));
}

TEST_F(AccountPagesTest, DeleteKeepsTheUserOnFailureAndSignsOutOnSuccess) {
    showRoot(1000, "/setting/account");
    signInByEmail();
    // The answer carries 100ms, which leaves time to see the dialog busy right after the click.
    server.script("/functions/v1/delete-account", {401, R"({"msg":"Invalid JWT"})", -1, 100ms});
    click("accountDelete");
    ASSERT_TRUE(waitShown("deleteAccountDialog"));
    EXPECT_EQ(shown<QLabel>("deleteAccountText")->text(),
              "Are you sure you want to delete your account? This action cannot be undone.");
    click("deleteAccountConfirm");
    // Busy until the answer: the dialog stays.
    EXPECT_NE(shown<QWidget>("deleteAccountDialog"), nullptr);
    EXPECT_FALSE(shown<QPushButton>("deleteAccountConfirm")->isEnabled());
    // On failure the dialog closes too, and the reason is then told in the snack bar.
    ASSERT_TRUE(processEventsUntil([&] { return shown<QWidget>("deleteAccountDialog") == nullptr; }));
    EXPECT_TRUE(processEventsUntil([&] {
        return snackBarText() == "The sign-in is no longer valid. Sign in again and try again.\nDetails: Invalid JWT (HTTP 401)";
    })) << snackBarText().toStdString();
    // The address is still on view, so the failed deletion did not sign the user out.
    EXPECT_NE(shown<QLabel>("accountEmail"), nullptr);

    // The second attempt runs in the same session, with no new failure scripted.
    click("accountDelete");
    ASSERT_TRUE(waitShown("deleteAccountDialog"));
    click("deleteAccountConfirm");
    ASSERT_TRUE(waitShown("loginPage"));
    // One deletion for two attempts: the refused one removed nobody.
    EXPECT_EQ(server.deletedUsers(), 1);
}

} // namespace
