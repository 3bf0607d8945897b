/*
 * Drives the add dialog as a user would, over a database in a temporary folder: fields are found
 * by object name, filled, and saved by a click. The dialog's task runs detached, and its outcome
 * lands in the fixture's `result` only when the dialog closes, so an empty `result` after a save
 * means the save was refused and the messages can be read. Events are drained after each step that
 * opens, closes or saves, before the outcome is checked. The last test turns to the separate list
 * of failed nodes.
 */
#include "AddDialog.h"
#include "FailedNodesDialog.h"
#include "SubscriptionForm.h"
#include "ViewFixtures.h"

#include "AppDatabase.h"
#include "Detach.h"
#include "OutboundRepository.h"
#include "RunTask.h"
#include "TestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace nodes::testing {
namespace {

using engine::testing::drainEvents;

class AddDialogTest : public EditorHostTest {
protected:
    // Starts the dialog without waiting for it, because its task ends only when the dialog closes.
    // Draining the events lets it appear, so `frame()` can be used as soon as this returns.
    void open(EditorPlace place) {
        engine::detach(run(std::move(place)), QStringLiteral("addDialog"));
        drainEvents();
    }
    // Suspended for as long as the dialog is open, then writes to the fixture, which therefore has
    // to outlive the dialog.
    QCoro::Task<> run(EditorPlace place) {
        auto showing = showAddDialog(std::move(place), ExistingNodeSources{repository, {}});
        result = co_await std::move(showing);
    }
    // Valid only while the dialog or page is open: neither the frame nor the tab widget is checked
    // for null.
    QTabWidget& tabs() const { return *frame()->findChild<QTabWidget*>(QStringLiteral("addDialogTabs")); }
    void save() {
        clickOn(*frame(), QStringLiteral("editorSave"));
        drainEvents();
    }

    // Each of these three is built on the one before. They are destroyed in reverse, so the
    // database goes before its folder is removed.
    QTemporaryDir dir;
    db::AppDatabase database{dir.path(), db::silentEnvironment(dir.path())};
    db::OutboundRepository repository{database};
    std::optional<AddDialogResult> result;  // set once the dialog has closed
};

TEST_F(AddDialogTest, OpensOnTheSubscriptionTabAsDialogOrPageWithItsTitles) {
    struct Case {
        double width;
        settings::Language language;
        QStringList titles;
    };
    // The widths lie on either side of 600: 1000 gives a dialog, closed by its Cancel button, and
    // 500 gives a page, closed by its back button.
    const Case cases[] = {{1000, settings::Language::en, {"Node", "Subscription", "Chain Proxy"}},
                          {500, settings::Language::zh, {"节点", "订阅", "链式代理"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        open(placeAt(c.width, c.language));
        ASSERT_NE(frame(), nullptr);
        EXPECT_EQ(dialog() != nullptr, c.width >= 600);
        EXPECT_EQ(tabs().currentIndex(), kSubscriptionTab);
        QStringList titles;
        for (int i = 0; i < tabs().count(); ++i) titles << tabs().tabText(i);
        EXPECT_EQ(titles, c.titles);
        clickOn(*frame(), c.width >= 600 ? QStringLiteral("editorCancel") : QStringLiteral("backButton"));
        drainEvents();
        // A result that is set but holds `monostate` means closed without saving; one that is not
        // set means still open.
        ASSERT_TRUE(result);
        EXPECT_TRUE(std::holds_alternative<std::monostate>(*result)) << "closed without a save gives nothing";
        // Without this the second round would pass on the result left by the first.
        result.reset();
    }
}

// Works through one open dialog: each refused save leaves it open for the next attempt, until both
// the address and the name are good.
TEST_F(AddDialogTest, SubscriptionSaveStaysOpenUntilTheAddressIsAnHttpUrlAndStoresItTrimmed) {
    open(placeAt(1000));
    auto& form = *frame()->findChild<SubscriptionForm*>();
    save();
    EXPECT_FALSE(result);
    EXPECT_EQ(form.linkMessage(), "Empty");
    // Another network scheme, a local file, and an address with no scheme at all.
    for (const char* refused : {"ftp://sub.example/list", "file:///etc/passwd", "sub.example/list"}) {
        SCOPED_TRACE(refused);
        form.linkField().setText(QString::fromLatin1(refused));
        save();
        EXPECT_FALSE(result);
        EXPECT_EQ(form.linkMessage(), "Invalid subscription address");
    }
    // A good address under no name, or a blank one, is refused under the name.
    form.linkField().setText(QStringLiteral("  https://sub.example/list?t=1 \nsecond line"));
    // Three spaces count as no name. The address message is empty by now, which shows that the
    // name alone holds the save back.
    for (const char* name : {"", "   "}) {
        SCOPED_TRACE(std::string("name \"") + name + "\"");
        form.nameField().setText(QString::fromLatin1(name));
        save();
        EXPECT_FALSE(result);
        EXPECT_EQ(messageUnder(*frame(), QStringLiteral("subscription.name")), "Field Required");
        EXPECT_EQ(form.linkMessage(), "");
    }
    // The name holds markup and must come back character for character.
    typeInto(*frame(), QStringLiteral("subscription.name"), QStringLiteral("<b>Work</b>"));
    save();
    ASSERT_TRUE(result);
    const auto* data = std::get_if<SubscriptionFormData>(&*result);
    ASSERT_NE(data, nullptr);
    // The address was set with spaces around it and a second line below. What is left is the first
    // line without its spaces.
    EXPECT_EQ(*data, (SubscriptionFormData{"<b>Work</b>", "https://sub.example/list?t=1"}));
    EXPECT_EQ(frame(), nullptr);
}

// At the default window, with a TLS node's long form scrolled to its end: a save with an empty
// UUID brings the UUID field back into view with its message and puts the focus in it.
TEST_F(AddDialogTest, ASaveWithAnEmptyUuidBringsTheUuidIntoViewAndFocusesIt) {
    // Sized before the dialog opens, so that the form really is taller than the room it gets.
    window.resize(800, 600);
    open(placeAt(800));
    ASSERT_NE(dialog(), nullptr);
    tabs().setCurrentIndex(kNodeTab);
    drainEvents();
    typeInto(*frame(), QStringLiteral("address"), QStringLiteral("node.example.com"));
    typeInto(*frame(), QStringLiteral("port"), QStringLiteral("443"));
    chooseEntry(*frame(), QStringLiteral("stream.security"), QStringLiteral("TLS"));
    // Choosing TLS changes the form's length. The events have to run first, or the scroll bar's
    // maximum read below could still be that of the shorter form.
    drainEvents();
    auto* scroll = frame()->findChild<QScrollArea*>(QStringLiteral("editorScroll"));
    ASSERT_NE(scroll, nullptr);
    ASSERT_TRUE(scroll->verticalScrollBar()->isVisible()) << "the node form is taller than the window";
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    auto* uuid = frame()->findChild<QLineEdit*>(QStringLiteral("vmess.uuid"));
    ASSERT_NE(uuid, nullptr);
    // True only if the whole widget lies inside the visible part of the scroll area. In a viewport
    // 400 high, a field 30 high that starts at 380 would end at 410 and count as out of view.
    const auto inView = [&](const QWidget& widget) {
        const QRect shown(widget.mapTo(scroll->viewport(), QPoint(0, 0)), widget.size());
        return scroll->viewport()->rect().contains(shown);
    };
    // Makes the later check mean something: were the field in view already, it would pass without
    // any scrolling.
    ASSERT_FALSE(inView(*uuid));
    save();
    EXPECT_FALSE(result);
    EXPECT_EQ(messageUnder(*frame(), QStringLiteral("vmess.uuid")), QStringLiteral("UUID cannot be empty"));
    // Asks the dialog which of its children has the focus, which works even when the window is not
    // the active one.
    EXPECT_EQ(dialog()->focusWidget(), uuid);
    EXPECT_TRUE(inView(*uuid));
    auto* message = frame()->findChild<QLabel*>(QStringLiteral("vmess.uuid#message"));
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(inView(*message));
}

// Moves between the tabs with both forms partly filled. A save is judged by the shown tab alone,
// and the hidden one keeps its text.
TEST_F(AddDialogTest, TabsKeepWhatWasTypedAndSavePicksTheShownTab) {
    open(placeAt(1000));
    typeInto(*frame(), QStringLiteral("subscription.link"), QStringLiteral("https://sub.example/kept"));
    tabs().setCurrentIndex(kNodeTab);
    save();
    EXPECT_FALSE(result) << "the node tab checks its own empty form";
    EXPECT_EQ(messageUnder(*frame(), QStringLiteral("address")), QStringLiteral("Server address cannot be empty"));
    chooseEntry(*frame(), QStringLiteral("protocol"), QStringLiteral("Trojan"));
    typeInto(*frame(), QStringLiteral("address"), QStringLiteral("new.example.com"));
    typeInto(*frame(), QStringLiteral("port"), QStringLiteral("443"));
    typeInto(*frame(), QStringLiteral("trojan.password"), QStringLiteral("secret"));
    tabs().setCurrentIndex(kSubscriptionTab);
    EXPECT_EQ(frame()->findChild<SubscriptionForm*>()->linkField().text(), "https://sub.example/kept");
    tabs().setCurrentIndex(kNodeTab);
    save();
    ASSERT_TRUE(result);
    const auto* row = std::get_if<db::OutboundHandler>(&*result);
    ASSERT_NE(row, nullptr);
    // The row comes back with id 0 and tied to no subscription; the dialog returns it through
    // `result`.
    EXPECT_EQ(row->id, 0);
    EXPECT_EQ(row->ok, 0);
    EXPECT_FALSE(row->subId.has_value());
    EXPECT_EQ(row->config.outbound().address(), "new.example.com");
}

TEST_F(AddDialogTest, FailedNodesListShowsOutsideTextAsTextOnOneElidedLineEach) {
    QStringList lines{QStringLiteral("<b>x</b><img src=x>")};
    // With the markup line above this makes 10001 rows, each of the others over 1000 characters
    // long, enough for a list that measured every row to be slow.
    for (int i = 0; i < 10000; ++i) lines << QStringLiteral("vmess://%1").arg(QString(1000, QLatin1Char('A')));
    QDialog& shown = showFailedNodesDialog(window, lines, settings::AppLocalizations(settings::Language::en));
    drainEvents();
    EXPECT_EQ(shown.findChild<QLabel*>(QStringLiteral("failedNodesTitle"))->text(), "Failed nodes");
    auto* list = shown.findChild<QListView*>(QStringLiteral("failedNodesList"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->model()->rowCount(), 10001);
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), "<b>x</b><img src=x>");
    EXPECT_TRUE(list->uniformItemSizes()) << "rows are laid out only when shown";
    EXPECT_FALSE(list->wordWrap());
    EXPECT_EQ(list->textElideMode(), Qt::ElideRight);
    // A row is one line high however long its text: the markup is not drawn as markup either.
    EXPECT_LT(list->visualRect(list->model()->index(1, 0)).height(), 2 * list->fontMetrics().height() + 8);
    // A `QPointer` becomes null when its object is destroyed, so it can tell that the dialog is
    // gone. The reference `shown` must not be used after the key press.
    QPointer<QDialog> guard(&shown);
    QTest::keyClick(&shown, Qt::Key_Escape);
    drainEvents();
    EXPECT_TRUE(guard.isNull()) << "Escape closes it and it goes";
}

} // namespace
} // namespace nodes::testing
