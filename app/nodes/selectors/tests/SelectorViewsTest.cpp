/*
 * Drives the selectors page the way a user does, through clicks, menus and typed text, and checks
 * both what the widgets show and what the database holds. A test normally stores its rows, opens
 * the page, takes a card's editor and acts on it. Changes are written by coroutines that need the
 * event loop, so a check on their outcome has to wait with processEventsUntil; reading right after
 * a click would see the old state. Chips are addressed by key: a word for the range, the enum
 * number as text for strategies and balance.
 */
#include "SelectorCard.h"
#include "SelectorEditor.h"
#include "SelectorGrid.h"
#include "SelectorList.h"
#include "SelectorNodeChip.h"
#include "SelectorNodeList.h"
#include "SelectorNodeMenu.h"
#include "SelectorsPage.h"
#include "WrappingChips.h"

#include "SelectorsFixture.h"

#include "ExistingNodeList.h"

#include "LanguageController.h"
#include "MakeChild.h"
#include "RunTask.h"
#include "TestSupport.h"

#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gmock/gmock.h>

namespace nodes::testing {
namespace {

using engine::testing::processEventsUntil;
using engine::testing::runTask;
using ::testing::ElementsAre;

class SelectorViewsTest : public SelectorsFixture {
protected:
    // The page was given a reference to the language controller, and both were built on the stack,
    // so they go in this order: page, language, then the base fixture.
    void TearDown() override {
        m_page.reset();
        m_language.reset();
        SelectorsFixture::TearDown();
    }

    // The page as the routing page shows it, once its list is read.
    SelectorsPage& openPage(int width = 900, std::function<QWidget*(QWidget&)> proxyCard = {}) {
        m_language =
            std::make_unique<settings::LanguageController>(m_stack->settings(), QStringList{QStringLiteral("en")});
        m_page = std::make_unique<SelectorsPage>(SelectorsPageServices{
            m_stack->database(), *m_repository, controller(), m_stack->coreController(), m_stack->messages, *m_language,
            [this](QWidget&, QString, QString) -> QCoro::Task<std::optional<QString>> { co_return m_nextName; },
            std::move(proxyCard)});
        m_page->resize(width, 800);
        m_page->show();
        EXPECT_TRUE(processEventsUntil([this] { return m_page->list().isLoaded(); }));
        return *m_page;
    }
    // A card may appear only after further events, for instance when a selector was just added, so
    // this waits for it before handing out the reference.
    SelectorCard& cardOf(const QString& name) {
        EXPECT_TRUE(processEventsUntil([&] { return m_page->card(name) != nullptr; })) << name.toStdString();
        return *m_page->card(name);
    }
    // Only delivers the mouse events; the write it starts may still be running when this returns.
    void click(WrappingChips& chips, const QString& key) { QTest::mouseClick(chips.chip(key), Qt::LeftButton); }
    bool isChosen(WrappingChips& chips, const QString& key) { return chips.chip(key)->isChecked(); }
    // Writes the ids as they are, without asking whether such nodes exist, which lets a test build
    // a chain with missing nodes.
    x::SelectorConfig storeWithChain(const QString& name, std::vector<std::int64_t> chain) {
        x::SelectorConfig config = storeSelector(name);
        for (const auto id : chain) config.add_landhandlers(static_cast<std::uint32_t>(id));
        runTask(m_store->writeConfig(config));
        return config;
    }

    // The next answer to the name prompt; empty means that no name was given.
    std::optional<QString> m_nextName;
    std::unique_ptr<settings::LanguageController> m_language;
    std::unique_ptr<SelectorsPage> m_page;
};

TEST_F(SelectorViewsTest, ANewSelectorShowsAllNodesAllRandomAndNoChain) {
    openPage();
    m_nextName = QStringLiteral("video");
    QTest::mouseClick(&m_page->addButton(), Qt::LeftButton);
    SelectorEditor& editor = cardOf(QStringLiteral("video")).editor();
    EXPECT_TRUE(isChosen(editor.rangeChips(), QStringLiteral("all")));
    EXPECT_FALSE(isChosen(editor.rangeChips(), QStringLiteral("partial")));
    EXPECT_TRUE(editor.pickers().isHidden());
    // Only the four strategies that have a label get a chip; the two TOP ones, whose labels are
    // empty, are not offered.
    EXPECT_THAT(editor.strategyChips().keys(), ElementsAre("0", "1", "2", "3"));
    EXPECT_EQ(editor.strategyChips().chip(QStringLiteral("3"))->text(), QStringLiteral("Speed Highest"));
    EXPECT_TRUE(isChosen(editor.strategyChips(), QStringLiteral("0")));
    // Strategy ALL can pick among several nodes, so the balance choice applies and its section is
    // shown.
    EXPECT_FALSE(editor.balanceSection().isHidden());
    EXPECT_TRUE(isChosen(editor.balanceChips(), QStringLiteral("0")));
    EXPECT_TRUE(editor.chain().chips().isEmpty());
    EXPECT_TRUE(storedConfig(QStringLiteral("video")));
}

TEST_F(SelectorViewsTest, BalanceHidesForOneBestNodeAndReturnsWithItsStoredValue) {
    storeSelector(QStringLiteral("video"));
    openPage();
    SelectorEditor& editor = cardOf(QStringLiteral("video")).editor();
    // Memory is chosen first because it differs from the default Random; otherwise a balance value
    // that was reset while hidden would go unnoticed.
    click(editor.balanceChips(), QStringLiteral("1"));
    ASSERT_TRUE(processEventsUntil([&] { return isChosen(editor.balanceChips(), QStringLiteral("1")); }));
    // Both single-node strategies, lowest latency and highest speed, must hide the section, and
    // going back to key "1" must show it again each time.
    for (const char* best : {"2", "3"}) {
        click(editor.strategyChips(), QString::fromLatin1(best));
        ASSERT_TRUE(processEventsUntil([&] { return editor.balanceSection().isHidden(); })) << best;
        click(editor.strategyChips(), QStringLiteral("1"));
        ASSERT_TRUE(processEventsUntil([&] { return !editor.balanceSection().isHidden(); })) << best;
    }
    EXPECT_TRUE(isChosen(editor.balanceChips(), QStringLiteral("1")));
    // The last strategy clicked was "1", so ALL_OK is stored, and the balance survived both rounds
    // of hiding.
    const auto stored = storedConfig(QStringLiteral("video"));
    EXPECT_EQ(stored->strategy(), x::SelectorConfig::ALL_OK);
    EXPECT_EQ(stored->balancestrategy(), x::SelectorConfig::MEMORY);
}

// A chain node that was deleted shows as "Deleted Node" and can still be taken out, by a double
// click or by the menu's "Delete".
TEST_F(SelectorViewsTest, ADeletedChainNodeShowsAsSuchAndCanBeRemoved) {
    const auto nodes = storeNodes({QStringLiteral("Tokyo")});
    // No node is stored under 9001 or 9002. Two such ids are needed because one is removed by
    // double click and the other through the menu.
    storeWithChain(QStringLiteral("video"), {nodes[0].id, 9001, 9002});
    openPage();
    SelectorNodeList& chain = cardOf(QStringLiteral("video")).editor().chain();
    // Chips are fetched anew on each pass and fill in their node later. The count is tested first,
    // since all_of is true for an empty list and would end the wait too early.
    ASSERT_TRUE(processEventsUntil([&] {
        const auto chips = chain.chips();
        return chips.size() == 3 && std::all_of(chips.begin(), chips.end(), [](auto* c) { return c->isLoaded(); });
    }));
    EXPECT_EQ(chain.chips()[0]->text(), QStringLiteral("Tokyo"));
    EXPECT_FALSE(chain.chips()[0]->isDeleted());
    EXPECT_EQ(chain.chips()[1]->text(), QStringLiteral("Deleted Node"));
    EXPECT_TRUE(chain.chips()[1]->isDeleted());
    EXPECT_NE(chain.chips()[1]->findChild<QWidget*>(QStringLiteral("selectorNodeWarning")), nullptr);

    QTest::mouseDClick(chain.chips()[1], Qt::LeftButton);
    // Reads the store and not the widgets. Removing the middle of the three ids must leave the
    // Tokyo node and 9002, in that order.
    ASSERT_TRUE(processEventsUntil([&] { return chainOf(*storedConfig(QStringLiteral("video"))).size() == 2; }));
    EXPECT_THAT(chainOf(*storedConfig(QStringLiteral("video"))), ElementsAre(nodes[0].id, 9002u));

    SelectorNodeChip* last = chain.chips().back();
    // Makes sure the last chip really is 9002 before its menu is used, so a wrong chip fails here
    // and does not delete the Tokyo node.
    ASSERT_EQ(last->id(), 9002);
    last->openMenu(last->mapToGlobal(QPoint(2, 2)));
    auto* menu = last->findChild<QMenu*>(QStringLiteral("selectorNodeChipMenu"));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Delete"));
    menu->actions()[0]->trigger();
    ASSERT_TRUE(processEventsUntil([&] { return chainOf(*storedConfig(QStringLiteral("video"))).size() == 1; }));
    // The row changes before the chips do, so the widget needs a wait of its own.
    EXPECT_TRUE(processEventsUntil([&] { return chain.chips().size() == 1; }));
}

TEST_F(SelectorViewsTest, TheChainAddMenuListsPlainNodesPerViewAndAppends) {
    const auto nodes = storeNodes({QStringLiteral("Tokyo"), QStringLiteral("Osaka")});
    // A node that is itself a chain is stored beside the two plain ones. The menu must leave it
    // out, which is why two entries are expected below and not three.
    x::HandlerConfig chainNode;
    chainNode.mutable_chain()->set_tag("a chain is never a hop");
    storeNode(db::newOutboundHandler(chainNode));
    storeSelector(QStringLiteral("video"));
    loadViews(1);
    openPage();
    SelectorNodeList& chain = cardOf(QStringLiteral("video")).editor().chain();
    SelectorNodeMenu& menu = chain.nodeMenu();
    // Called directly in place of opening the menu on screen; it makes the submenus but does not
    // read their nodes yet.
    menu.listViews();
    ASSERT_EQ(menu.viewCount(), 2);
    EXPECT_EQ(menu.viewMenu(0)->title(), QStringLiteral("All"));
    EXPECT_EQ(menu.viewMenu(1)->title(), QStringLiteral("Default"));
    EXPECT_TRUE(menu.viewMenu(1)->isEmpty()); // nothing read before it opens
    menu.openView(1);
    // Waits for an enabled first entry as well as the count, so that the entries can really be
    // triggered.
    ASSERT_TRUE(processEventsUntil(
        [&] { return menu.viewMenu(1)->actions().size() == 2 && menu.viewMenu(1)->actions()[0]->isEnabled(); }));
    // Both triggers come without a wait between them, so the second is made while the first may
    // still be writing. Neither may be lost: the chain ends up as Osaka's id twice.
    menu.viewMenu(1)->actions()[1]->trigger();
    menu.viewMenu(1)->actions()[1]->trigger(); // nothing stops the same node twice
    ASSERT_TRUE(processEventsUntil([&] { return chainOf(*storedConfig(QStringLiteral("video"))).size() == 2; }));
    EXPECT_THAT(chainOf(*storedConfig(QStringLiteral("video"))), ElementsAre(nodes[1].id, nodes[1].id));
}

TEST_F(SelectorViewsTest, TheGroupPickerTicksGroupsAndSubscriptions) {
    storeNodes({QStringLiteral("Tokyo")});
    const std::int64_t subscription = storeSubscription(QStringLiteral("paid"));
    storeSelector(QStringLiteral("video"));
    loadViews(2);
    openPage();
    SelectorEditor& editor = cardOf(QStringLiteral("video")).editor();
    // The pickers are only visible for a partial range, so the range is switched before the group
    // menu is used.
    click(editor.rangeChips(), QStringLiteral("partial"));
    ASSERT_TRUE(processEventsUntil([&] { return !editor.pickers().isHidden(); }));

    editor.listGroups();
    // The same action pointers are used through the rest of the test, so ticking must update these
    // entries and not replace them.
    const auto entries = editor.groupMenu().actions();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0]->text(), QStringLiteral("Default"));
    EXPECT_EQ(entries[1]->text(), QStringLiteral("paid"));
    entries[0]->trigger();
    // Groups and subscriptions look alike in the menu but are kept in separate relation tables, so
    // each trigger is checked against its own table.
    ASSERT_TRUE(processEventsUntil([&] {
        return relationRows(QStringLiteral("selector_handler_group_relations"), QStringLiteral("video")) == 1;
    }));
    entries[1]->trigger();
    ASSERT_TRUE(processEventsUntil(
        [&] { return relationRows(QStringLiteral("selector_subscription_relations"), QStringLiteral("video")) == 1; }));
    EXPECT_TRUE(processEventsUntil([&] { return entries[0]->isChecked() && entries[1]->isChecked(); }));
    const auto& filter = m_page->list().find(QStringLiteral("video"))->config().filter();
    // The filter keeps the group's tag "default", not the label "Default" shown in the menu.
    EXPECT_EQ(filter.grouptags(0), "default");
    EXPECT_EQ(filter.subids(0), static_cast<std::uint32_t>(subscription));
    entries[0]->trigger(); // ticked: now it goes
    ASSERT_TRUE(processEventsUntil([&] {
        return relationRows(QStringLiteral("selector_handler_group_relations"), QStringLiteral("video")) == 0;
    }));
}

// A view longer than a menu holds is a searchable list; ticking a node there stores it and keeps
// the list open for the next one.
TEST_F(SelectorViewsTest, TheNodePickerOfALongViewIsSearchableAndTicks) {
    QList<db::OutboundHandler> many;
    // Makes "node 0" to "node 200", 201 nodes in one group, enough for the view to become a list.
    for (int i = 0; i < 201; ++i) many << sampleNode(QStringLiteral("node %1").arg(i));
    runTask(m_repository->addHandlersToGroup(many, QStringLiteral("big")));
    storeSelector(QStringLiteral("video"));
    storeNodes({QStringLiteral("Tokyo")});
    loadViews(2);
    openPage();
    SelectorEditor& editor = cardOf(QStringLiteral("video")).editor();
    SelectorNodeMenu& picker = editor.nodePicker();
    picker.listViews();
    ASSERT_EQ(picker.viewCount(), 3);
    // The order of the two groups is not assumed. They hold places 1 and 2 after the first view,
    // so 3 minus one index gives the other.
    const qsizetype big = picker.viewMenu(1)->title() == QStringLiteral("big") ? 1 : 2;
    const qsizetype small = 3 - big;
    picker.openView(small);
    ASSERT_TRUE(processEventsUntil([&] { return picker.viewMenu(small)->actions().value(0)->isCheckable(); }));
    EXPECT_EQ(picker.longList(small), nullptr); // a short view stays a menu of ticks
    picker.openView(big);
    ASSERT_TRUE(processEventsUntil([&] { return picker.longList(big) != nullptr; }));
    ExistingNodeList& list = *picker.longList(big);
    EXPECT_EQ(list.shownCount(), 201);
    QTest::keyClicks(&list.search(), QStringLiteral("node 20"));
    ASSERT_EQ(list.shownCount(), 2); // "node 20" and "node 200"
    // The argument counts the rows shown after the search, so 1 means "node 200" and not the
    // second of all 201 nodes.
    list.choose(1);
    ASSERT_TRUE(processEventsUntil(
        [&] { return relationRows(QStringLiteral("selector_handler_relations"), QStringLiteral("video")) == 1; }));
    // This index is read again and again while waiting, so the tick has to show up in the filtered
    // row at the same place, with the search still applied.
    const QModelIndex row = list.list().model()->index(1, 0);
    EXPECT_TRUE(processEventsUntil([&] { return row.data(Qt::CheckStateRole).toInt() == Qt::Checked; }));
    EXPECT_EQ(list.list().model()->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    // Choosing a ticked row again takes the node out, so the relation row must go.
    list.choose(1);
    ASSERT_TRUE(processEventsUntil(
        [&] { return relationRows(QStringLiteral("selector_handler_relations"), QStringLiteral("video")) == 0; }));
}

// A refused write says so in the language, and the card goes on showing what is stored.
TEST_F(SelectorViewsTest, AFailedChangeIsShownInTheLanguageAndChangesNothing) {
    storeSelector(QStringLiteral("video"));
    openPage();
    SelectorEditor& editor = cardOf(QStringLiteral("video")).editor();
    // From here on every UPDATE of the table aborts with this text, while reads still work. It is
    // created after the page is open, so the card starts from the stored values.
    execSql(
        QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON handler_selectors "
                       "BEGIN SELECT RAISE(ABORT, 'disk is full'); END"));
    click(editor.strategyChips(), QStringLiteral("2"));
    ASSERT_TRUE(processEventsUntil([this] { return !m_stack->messages.shown.isEmpty(); }));
    EXPECT_THAT(
        m_stack->messages.shown.back().toStdString(),
        ::testing::AllOf(::testing::StartsWith("Selector action failed: "), ::testing::HasSubstr("disk is full")));
    // Had the click on "2" been taken, lowest latency would be chosen and the balance section
    // hidden; both still show strategy ALL.
    EXPECT_TRUE(isChosen(editor.strategyChips(), QStringLiteral("0")));
    EXPECT_FALSE(editor.balanceSection().isHidden());
    m_stack->messages.language = settings::Language::zh;
    click(editor.balanceChips(), QStringLiteral("1"));
    // The messages are not cleared in between, so the second failure brings the count to 2. Its
    // prefix follows the language set just before.
    ASSERT_TRUE(processEventsUntil([this] { return m_stack->messages.shown.size() == 2; }));
    EXPECT_TRUE(m_stack->messages.shown.back().startsWith(QString::fromUtf8("选择器操作失败：")));
    EXPECT_TRUE(isChosen(editor.balanceChips(), QStringLiteral("0")));
    EXPECT_EQ(storedConfig(QStringLiteral("video"))->strategy(), x::SelectorConfig::ALL);
}

// Changes still waiting for their turn when the page closes are stored all the same.
TEST_F(SelectorViewsTest, ChangesQueuedWhenThePageClosesAreStillStored) {
    storeSelector(QStringLiteral("video"));
    openPage();
    cardOf(QStringLiteral("video"));
    // A QCoro task starts running when it is called, so both changes are under way before the page
    // goes. They are kept in variables so their end can still be awaited afterwards.
    QCoro::Task<> strategy = m_page->list().find(QStringLiteral("video"))->setStrategy(x::SelectorConfig::ALL_OK);
    QCoro::Task<> balance = m_page->list().find(QStringLiteral("video"))->setBalanceStrategy(x::SelectorConfig::MEMORY);
    m_page.reset();
    // The later change is awaited first, so the result does not lean on the test collecting them
    // in the order they were made.
    runTask(std::move(balance));
    runTask(std::move(strategy));
    const auto stored = storedConfig(QStringLiteral("video"));
    EXPECT_EQ(stored->strategy(), x::SelectorConfig::ALL_OK);
    EXPECT_EQ(stored->balancestrategy(), x::SelectorConfig::MEMORY);
}

TEST_F(SelectorViewsTest, DeletingACardRemovesItAndItsRow) {
    storeSelector(QStringLiteral("video"));
    storeSelector(QStringLiteral("games"));
    openPage();
    QTest::mouseClick(&cardOf(QStringLiteral("video")).deleteButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return m_page->card(QStringLiteral("video")) == nullptr; }));
    // Only "games" is left: the proxy selector has no card here, as no home card was supplied.
    EXPECT_EQ(m_page->cards().size(), 1);
    EXPECT_FALSE(storedConfig(QStringLiteral("video")));
}

TEST_F(SelectorViewsTest, TheGridHasOneColumnBelow300AndOnePer300Above) {
    for (const auto* name : {"a", "b", "c", "d"}) storeSelector(QString::fromLatin1(name));
    openPage(299);
    // The widths grow and then shrink again, so the grid must give columns back as well as add
    // them: 900 gives 3, then 250 gives 1.
    for (const auto& [width, columns] : std::vector<std::pair<int, int>>{{299, 1}, {600, 2}, {900, 3}, {250, 1}}) {
        m_page->resize(width, 4000); // tall enough for no scroll bar
        ASSERT_TRUE(processEventsUntil([&] { return m_page->grid().columnCount() == columns; }))
            << width << " gives " << m_page->grid().columnCount();
    }
    // Without the home card the proxy selector has no place; the others fill the columns in order.
    m_page->resize(900, 4000);
    // The page was last 250 wide, so the three columns have to be in place before card positions
    // are read.
    ASSERT_TRUE(processEventsUntil([&] { return m_page->grid().columnCount() == 3; }));
    const auto cards = m_page->cards();
    ASSERT_EQ(cards.size(), 4);
    EXPECT_EQ(m_page->grid().columnOf(cards[0]), 0);
    EXPECT_EQ(m_page->grid().columnOf(cards[2]), 2);
    // With three columns the fourth card starts over in column 0.
    EXPECT_EQ(m_page->grid().columnOf(cards[3]), 0);
}

// The proxy selector has no card of its own: the home page's card stands first in its place.
TEST_F(SelectorViewsTest, TheHomeCardStandsForTheProxySelector) {
    storeSelector(QStringLiteral("video"));
    // A QPointer turns null once the widget is destroyed, so the check below shows that the
    // factory ran and that its widget is still alive.
    QPointer<QWidget> home;
    openPage(900, [&home](QWidget& parent) {
        home = ui::makeChild<QWidget>(&parent);
        return home.data();
    });
    cardOf(QStringLiteral("video"));
    ASSERT_TRUE(home);
    EXPECT_EQ(m_page->card(QString::fromUtf8("代理")), nullptr);
    EXPECT_EQ(m_page->cards().size(), 1);
    // The home card takes column 0, which moves the first selector card to column 1.
    EXPECT_EQ(m_page->grid().columnOf(home), 0);
    EXPECT_EQ(m_page->grid().columnOf(m_page->card(QStringLiteral("video"))), 1);
    EXPECT_TRUE(home->isVisible());
}

TEST_F(SelectorViewsTest, TheLanguageChangesTheOpenPage) {
    storeSelector(QStringLiteral("video"));
    openPage();
    SelectorEditor& editor = cardOf(QStringLiteral("video")).editor();
    m_language->chooseLanguage(settings::Language::zh);
    ASSERT_TRUE(processEventsUntil([&] { return m_page->addButton().text() == QString::fromUtf8("添加选择器"); }));
    // The editor reference was taken before the switch, so its existing chips must change their
    // text in place while their keys stay the same.
    EXPECT_EQ(editor.strategyChips().chip(QStringLiteral("2"))->text(), QString::fromUtf8("最低延迟"));
    EXPECT_EQ(editor.rangeChips().chip(QStringLiteral("partial"))->text(), QString::fromUtf8("部分节点"));
}

} // namespace
} // namespace nodes::testing
