#include "SubscriptionConfirmDialog.h"

#include "LanguageController.h"
#include "SettingsStore.h"

#include "TestSupport.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace shell {
namespace {

using engine::testing::processEventsUntil;

struct Outcome {
    std::optional<bool> added;
    bool failed = false;
};

QCoro::Task<> collect(QCoro::Task<bool> task, Outcome& outcome) {
    try {
        outcome.added = co_await std::move(task);
    } catch (const std::exception&) {
        outcome.failed = true;
    }
}

class SubscriptionConfirmDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        settings = std::make_unique<settings::SettingsStore>(dir.path());
        language = std::make_unique<settings::LanguageController>(*settings, QStringList{"en-US"});
        parent = std::make_unique<QWidget>();
        parent->resize(600, 400);
        parent->show();
        confirmation = std::make_unique<SubscriptionConfirmDialog>(*parent, *language);
    }
    // An ask still open ends here, while the fixture it writes its outcome into still exists.
    void TearDown() override {
        parent.reset();
        engine::testing::drainEvents();
    }
    // Starts asking; the answer lands in outcome.
    QCoro::Task<> ask(const QString& name, const QString& url) {
        return collect(confirmation->confirmAddSubscription(name, url), outcome);
    }
    QDialog* dialog() const { return parent ? parent->findChild<QDialog*>("subscriptionConfirmDialog") : nullptr; }
    bool answered() const { return outcome.added.has_value() || outcome.failed; }

    QTemporaryDir dir;
    std::unique_ptr<settings::SettingsStore> settings;
    std::unique_ptr<settings::LanguageController> language;
    std::unique_ptr<QWidget> parent;
    std::unique_ptr<SubscriptionConfirmDialog> confirmation;
    Outcome outcome;
};

TEST_F(SubscriptionConfirmDialogTest, ShowsNameAndAddressAsPlainTextInTheLanguage) {
    language->chooseLanguage(settings::Language::zh);
    const QString name = QStringLiteral("<a href=x>y</a>");
    const QString url = QStringLiteral("https://example.com/<b>s</b>?a=1&amp;b=2");
    QCoro::Task<> running = ask(name, url);

    QDialog* shown = dialog();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->windowModality(), Qt::WindowModal);
    for (const auto& [objectName, text] : {std::pair{"subscriptionName", name}, std::pair{"subscriptionUrl", url}}) {
        auto* label = shown->findChild<QLabel*>(objectName);
        ASSERT_NE(label, nullptr) << objectName;
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_EQ(label->text().remove(QChar(0x200B)), text) << "break chances, nothing else, added";
    }
    EXPECT_EQ(shown->findChild<QPushButton*>("addButton")->text(), QStringLiteral("添加"));
    EXPECT_EQ(shown->findChild<QPushButton*>("cancelButton")->text(), QStringLiteral("取消"));
    EXPECT_FALSE(answered());
}

// The host the program will fetch is set apart: a look-alike in other letters shows its ASCII
// form beside it, and what stands before an "@" is named as no server.
TEST_F(SubscriptionConfirmDialogTest, SetsTheFetchedHostApartFromLookAlikes) {
    const QString cyrillic = QString::fromUtf8("\xd1\x80\xd0\xb0\xd1\x83\xd1\x80\xd0\xb0l.example");
    const struct {
        const char* name;
        QString url;
        QString server;
        QString userInfo;  // the row's text, empty when it is not shown
    } cases[] = {
        {"look-alike", "http://" + cyrillic + "/sub", cyrillic + " (xn--l-7sba6dbr.example)", ""},
        {"user info", "http://127.0.0.1:18381@evil.example/sub", "evil.example", "127.0.0.1:18381"},
        {"plain", "https://example.com/sub", "example.com", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        outcome = Outcome();
        QCoro::Task<> running = ask(QStringLiteral("Sub"), c.url);
        QDialog* shown = dialog();
        ASSERT_NE(shown, nullptr);
        auto* server = shown->findChild<QLabel*>("subscriptionServer");
        ASSERT_NE(server, nullptr);
        EXPECT_EQ(QString(server->text()).remove(QChar(0x200B)), c.server);
        auto* userInfo = shown->findChild<QLabel*>("subscriptionUserInfo");
        EXPECT_EQ(userInfo ? QString(userInfo->text()).remove(QChar(0x200B)) : QString(), c.userInfo);
        if (userInfo) {
            const auto* form = shown->findChild<QFormLayout*>();
            ASSERT_NE(form, nullptr);
            auto* caption = qobject_cast<QLabel*>(form->labelForField(userInfo));
            ASSERT_NE(caption, nullptr);
            EXPECT_EQ(caption->text(), "Before \"@\" (not the server)");
        }
        shown->findChild<QPushButton*>("cancelButton")->click();
        ASSERT_TRUE(processEventsUntil([&] { return answered() && dialog() == nullptr; }));
    }
}

// An address of a thousand parameters wraps and scrolls inside the window: Cancel, Add and the
// close button stay in reach.
TEST_F(SubscriptionConfirmDialogTest, ALongAddressStaysInsideTheWindow) {
    QString url = QStringLiteral("https://example.com/sub?");
    for (int i = 0; i < 1000; ++i) url += QStringLiteral("p%1=value%1&").arg(i);
    QCoro::Task<> running = ask(QString(700, u'n'), url);
    QDialog* shown = dialog();
    ASSERT_NE(shown, nullptr);
    engine::testing::drainEvents();
    const QRect window(parent->mapToGlobal(QPoint(0, 0)), parent->size());
    EXPECT_TRUE(window.contains(shown->geometry()))
        << shown->x() << "," << shown->y() << " " << shown->width() << "x" << shown->height();
    for (const char* name : {"addButton", "cancelButton", "dialogClose"}) {
        auto* button = shown->findChild<QAbstractButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_TRUE(button->isVisible()) << name;
        EXPECT_TRUE(window.contains(QRect(button->mapToGlobal(QPoint(0, 0)), button->size()))) << name;
    }
    QTest::mouseClick(shown->findChild<QPushButton*>("addButton"), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return answered(); }));
    EXPECT_EQ(outcome.added, true);
}

TEST_F(SubscriptionConfirmDialogTest, OnlyAddSaysYes) {
    struct Case {
        const char* name;
        std::function<void(QDialog&)> answer;
        bool added;
    };
    const Case cases[] = {
        {"add", [](QDialog& d) { d.findChild<QPushButton*>("addButton")->click(); }, true},
        {"cancel", [](QDialog& d) { d.findChild<QPushButton*>("cancelButton")->click(); }, false},
        {"window closed", [](QDialog& d) { d.close(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        outcome = Outcome();
        QCoro::Task<> running = ask(QStringLiteral("Sub"), QStringLiteral("https://example.com/sub"));
        QDialog* shown = dialog();
        ASSERT_NE(shown, nullptr);
        c.answer(*shown);
        ASSERT_TRUE(processEventsUntil([&] { return answered(); }));
        EXPECT_FALSE(outcome.failed);
        EXPECT_EQ(outcome.added, c.added);
        // The dialog does not pile up behind the window.
        EXPECT_TRUE(processEventsUntil([&] { return dialog() == nullptr; }));
    }
}

TEST_F(SubscriptionConfirmDialogTest, ParentGoneSaysNo) {
    QCoro::Task<> running = ask(QStringLiteral("Sub"), QStringLiteral("https://example.com/sub"));
    ASSERT_NE(dialog(), nullptr);
    parent.reset();
    ASSERT_TRUE(processEventsUntil([&] { return answered(); }));
    EXPECT_FALSE(outcome.failed);
    EXPECT_EQ(outcome.added, false);

    // Links that come after the window went are refused at once.
    outcome = Outcome();
    QCoro::Task<> later = ask(QStringLiteral("Sub"), QStringLiteral("https://example.com/sub"));
    ASSERT_TRUE(processEventsUntil([&] { return answered(); }));
    EXPECT_EQ(outcome.added, false);
}

} // namespace
} // namespace shell
