/*
 * Checks the menu that adds nodes, from the chosen item to what is stored or shown. The fixture
 * builds a window with a page stack, a snack bar and a recording clipboard, and hands them to the
 * menu together with the controller and repository of the import fixture. Tests trigger an item,
 * answer the dialog or prompt that opens, and then wait for the outcome, since imports and inserts
 * finish later than the click. Outcomes are read from the database, the controller's state, the
 * recorded subscriptions or the snack bar.
 */
#include "AddNodesMenu.h"

#include "ImportFixture.h"

#include "EditorPageHost.h"
#include "LanguageController.h"
#include "MakeChild.h"
#include "SettingsStore.h"
#include "SnackBarQueue.h"
#include "AddDialog.h"
#include "SnackBarView.h"
#include "TestSupport.h"
#include "ViewFixtures.h"
#include "WindowWidthModel.h"
#include "fakes/RecordingClipboard.h"

#include <QDialog>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace nodes::testing {
namespace {

using engine::testing::drainEvents;
using engine::testing::processEventsUntil;

// The add menu in a window as the root makes it, over the node list and the development core.
class AddNodesMenuTest : public ImportFixture {
protected:
    // The base is set up first because the language controller at the end is built on the settings
    // of its stack. The window and the width model both get 1000, as nothing here connects them.
    void SetUp() override {
        ImportFixture::SetUp();
        window.resize(1000, 700);
        stack->resize(1000, 700);
        stack->addWidget(home);
        window.show();
        widthModel.setWidth(1000);
        snackBars.attachHost();
        snackBarView->follow(snackBars);
        language = std::make_unique<settings::LanguageController>(m_stack->settings(), QStringList{"en"});
    }
    void TearDown() override {
        // The menu goes first: it was given the controller, the repository and the API client of
        // the base, which the next line tears down.
        menu.reset();
        ImportFixture::TearDown();
    }

    // Makes a menu of the given form in place of the one before. The old menu is destroyed, so a
    // reference from an earlier call must not be used after this one.
    AddNodesMenu& makeMenu(AddNodesMenuForm form = AddNodesMenuForm::plain) {
        menu = std::make_unique<AddNodesMenu>(
            AddNodesServices{window, widthModel, pages, snackBars, *language, controller(), *m_repository,
                             m_stack->apiClient(), clipboard, subscriptions},
            form, home);
        return *menu;
    }
    QDialog* prompt() const { return window.findChild<QDialog*>(QStringLiteral("promptTextDialog")); }
    // Waits for the prompt, then answers it: an empty text presses Cancel, any other is typed and
    // confirmed, so an empty answer cannot be confirmed through this helper. A failed assertion
    // leaves only the helper, and the calling test goes on.
    void answerPrompt(const QString& text) {
        ASSERT_TRUE(processEventsUntil([this] { return prompt() != nullptr; })) << "a prompt opens";
        if (text.isEmpty()) {
            QTest::mouseClick(prompt()->findChild<QPushButton*>(QStringLiteral("promptCancel")), Qt::LeftButton);
        } else {
            prompt()->findChild<QLineEdit*>(QStringLiteral("promptField"))->setText(text);
            QTest::mouseClick(prompt()->findChild<QPushButton*>(QStringLiteral("promptConfirm")), Qt::LeftButton);
        }
        drainEvents();
    }

    // Owns the stack, the home page and the snack bar view through Qt's parent links, which is why
    // those are plain pointers. It is declared first so that it is destroyed after the members
    // below.
    QWidget window;
    QStackedWidget* stack = ui::makeChild<QStackedWidget>(&window);
    QWidget* home = ui::makeChild<QWidget>(stack);
    ui::SnackBarView* snackBarView = ui::makeChild<ui::SnackBarView>(&window);
    ui::WindowWidthModel widthModel;
    ui::StackedEditorPageHost pages{*stack};
    // Runs on the fixture's fake clock, not on real time.
    settings::SnackBarQueue snackBars{m_fakeClock};
    std::unique_ptr<settings::LanguageController> language;
    platform::fakes::RecordingClipboard clipboard;
    std::unique_ptr<AddNodesMenu> menu;
};

TEST_F(AddNodesMenuTest, BothFormsOfferTheTwoItemsInEitherLanguage) {
    AddNodesMenu& compact = makeMenu(AddNodesMenuForm::compact);
    EXPECT_EQ(compact.size(), QSize(30, 30));
    EXPECT_EQ(compact.clipboardItem().text(), "Clipboard");
    EXPECT_EQ(compact.manualItem().text(), "Input Manually");
    language->chooseLanguage(settings::Language::zh);
    // Called by hand: changing the language in the controller is not taken to update a menu that
    // already exists.
    compact.retranslate();
    EXPECT_EQ(compact.clipboardItem().text(), QStringLiteral("剪贴板"));
    EXPECT_EQ(compact.manualItem().text(), QStringLiteral("手动输入"));
    EXPECT_EQ(makeMenu(AddNodesMenuForm::plain).itemMenu().actions().size(), 2);
}

// "Input Manually" opens the add dialog on the tab of the page the button is on.
TEST_F(AddNodesMenuTest, InputManuallyOpensTheTabOfItsPage) {
    const std::pair<AddNodesMenuForm, int> cases[] = {{AddNodesMenuForm::plain, kNodeTab},
                                                      {AddNodesMenuForm::compact, kSubscriptionTab}};
    for (const auto& [form, tab] : cases) {
        SCOPED_TRACE(tab);
        makeMenu(form).manualItem().trigger();
        drainEvents();
        auto* dialog = window.findChild<QDialog*>(QStringLiteral("editorDialog"));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->findChild<QTabWidget*>(QStringLiteral("addDialogTabs"))->currentIndex(), tab);
        // The dialog is closed and its events run before the next round, or the search by name
        // could find this one again.
        dialog->reject();
        drainEvents();
    }
}

// Typed in while a group's chip is on screen, the node lands in that group and in view.
TEST_F(AddNodesMenuTest, ANodeTypedInWhileAGroupIsShownJoinsThatGroup) {
    // The group has to exist and be the shown view before the dialog is used, because the node's
    // group follows from the view.
    ASSERT_TRUE(run(AddNodeGroup{QStringLiteral("work")}));
    ASSERT_TRUE(run(ChangeNodeView{db::OutboundHandlerGroup{QStringLiteral("work")}}));
    makeMenu().manualItem().trigger();
    drainEvents();
    auto* dialog = window.findChild<QDialog*>(QStringLiteral("editorDialog"));
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QTabWidget*>(QStringLiteral("addDialogTabs"))->setCurrentIndex(kNodeTab);
    chooseEntry(*dialog, QStringLiteral("protocol"), QStringLiteral("Trojan"));
    typeInto(*dialog, QStringLiteral("name"), QStringLiteral("typed"));
    typeInto(*dialog, QStringLiteral("address"), QStringLiteral("t.example"));
    typeInto(*dialog, QStringLiteral("port"), QStringLiteral("443"));
    typeInto(*dialog, QStringLiteral("trojan.password"), QStringLiteral("secret"));
    clickOn(*dialog, QStringLiteral("editorSave"));
    // The insert finishes some time after the click. If the node never arrives, the message lists
    // the names in "default", the other place it may have gone.
    ASSERT_TRUE(processEventsUntil([this] { return namesInGroup(QStringLiteral("work")) == QStringList{"typed"}; }))
        << namesInGroup(QStringLiteral("default")).join(',').toStdString();
    // The list follows the database with a delay of its own, hence a second wait. The group was
    // made empty by this test, so its one row must be the new node.
    ASSERT_TRUE(processEventsUntil([this] { return controller().state().rows.size() == 1; }));
    EXPECT_EQ(controller().state().rows[0]->handler.config.outbound().tag(), "typed");
    EXPECT_EQ(namesInGroup(QStringLiteral("default")), QStringList());
}

TEST_F(AddNodesMenuTest, ClipboardSubscriptionLinkIsStoredUnderTheRemarkTyped) {
    // The line break at the end must not become part of the address, as the comparison at the end
    // of the test shows.
    clipboard.setText(QStringLiteral("https://sub.example/list\r\n"));
    makeMenu().clipboardItem().trigger();
    EXPECT_EQ(snackBarView->text(), "") << "the progress message goes when the prompt comes";
    answerPrompt(QStringLiteral("Work"));
    ASSERT_EQ(subscriptions.added.size(), 1u);
    EXPECT_EQ(subscriptions.added[0], std::make_pair(QString("Work"), QString("https://sub.example/list")));
}

// Two good lines stand around a bad one: the good ones must be imported although the one between
// them fails.
TEST_F(AddNodesMenuTest, ShareLinksShowTheResultWhoseActionListsTheFailedLine) {
    // Port 70000 is above 65535, the highest there is, so this line cannot become a node. Its name
    // is markup, which the list of failures must show unchanged.
    const QString bad = QStringLiteral("trojan://secret@t.example:70000#<b>x</b><img src=x>");
    clipboard.setText(QStringLiteral("socks://Ym9iOnB3@proxy.example:1081#a\n") + bad +
                      QStringLiteral("\ntrojan://secret@t.example:443#b"));
    makeMenu().clipboardItem().trigger();
    answerPrompt(QString());  // cancelled: "default"
    // The action button appears only with the result, so waiting for it is waiting for the end of
    // the import.
    ASSERT_TRUE(processEventsUntil([this] { return !snackBarView->actionButton().isHidden(); }))
        << snackBarView->text().toStdString();
    // Two nodes imported, one line failed.
    EXPECT_EQ(snackBarView->text(), kEnglish.nodesImportResult(2, 1));
    // The names come from the part after `#`, and the order of the lines is kept.
    EXPECT_EQ(namesInGroup("default"), (QStringList{"a", "b"}));
    EXPECT_EQ(snackBarView->actionButton().text(), "Failed nodes");
    QTest::mouseClick(&snackBarView->actionButton(), Qt::LeftButton);
    drainEvents();
    auto* failed = window.findChild<QDialog*>(QStringLiteral("failedNodesDialog"));
    ASSERT_NE(failed, nullptr);
    const auto* list = failed->findChild<QListView*>(QStringLiteral("failedNodesList"));
    ASSERT_EQ(list->model()->rowCount(), 1);
    // The whole line is kept as it was on the clipboard, so the user can see which one failed.
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), bad);
}

} // namespace
} // namespace nodes::testing
