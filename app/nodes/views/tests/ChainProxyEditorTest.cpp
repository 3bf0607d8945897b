/*
 * Tests the chain proxy editor at three levels: the editor widget by itself, the editor inside its
 * dialog or page, and the style that draws submenu arrows. Groups and subscriptions are put in a
 * temporary database first, and the editor then reads each view's nodes only when that view's
 * submenu opens. Hops are compared by name for their order and by key or tile address for their
 * identity, since two hops may share a name. In the dialog tests a detached task delivers the
 * saved chain, or nothing, once the editor closes.
 */
#include "ChainNodeMenu.h"
#include "ChainNodeTile.h"
#include "ChainProxyDialog.h"
#include "ChainProxyEditor.h"
#include "SubmenuArrowStyle.h"
#include "ExistingNodeList.h"
#include "OutboundFormView.h"
#include "ViewFixtures.h"

#include "OutboundForm.h"

#include "AppDatabase.h"
#include "HandlerRows.h"
#include "OutboundRepository.h"

#include "NodeTexts.h"

#include "AnyPacking.h"
#include "Detach.h"
#include "RunTask.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QPainter>
#include <QStyleOptionMenuItem>
#include <QTemporaryDir>

namespace nodes::testing {
namespace {

using engine::testing::drainEvents;
using engine::testing::processEventsUntil;
using engine::testing::runTask;

// A node with address, port and password filled in, so that it passes the editor's checks. Only
// the tag differs between nodes, and tests tell them apart by it.
x::OutboundHandlerConfig trojanNode(const QString& tag) {
    x::OutboundHandlerConfig node;
    node.set_tag(tag.toStdString());
    node.set_address("node.example.com");
    // Ports are stored as ranges, so the single port 443 is the range from 443 to 443.
    node.add_ports()->set_from(443);
    node.mutable_ports(0)->set_to(443);
    x::proxy::TrojanClientConfig trojan;
    trojan.set_password("secret");
    *node.mutable_protocol() = core_api::pack(trojan);
    return node;
}

db::OutboundHandler nodeRow(const QString& tag) {
    x::HandlerConfig config;
    *config.mutable_outbound() = trojanNode(tag);
    return db::newOutboundHandler(std::move(config));
}

// Hops are added in the order of the names given, which is the order the editor shows and saves.
x::ChainHandlerConfig chainOf(const QString& name, const QStringList& hops) {
    x::ChainHandlerConfig chain;
    chain.set_tag(name.toStdString());
    for (const QString& hop : hops) *chain.add_handlers() = trojanNode(hop);
    return chain;
}

// A row that holds a whole chain, used to check that chains are not offered as hops and that
// closing the editor leaves a stored one alone.
db::OutboundHandler chainRow(const x::ChainHandlerConfig& chain) {
    x::HandlerConfig config;
    *config.mutable_chain() = chain;
    return db::newOutboundHandler(std::move(config));
}

// Returns the raw texts, in which a literal ampersand is still doubled.
QStringList actionTexts(const QMenu& menu) {
    QStringList texts;
    for (const QAction* action : menu.actions()) texts << action->text();
    return texts;
}

// Reads the names from the model, not from the tiles, so a test can check each against the other.
QStringList hopNames(ChainEditorModel& chain) {
    QStringList names;
    for (qsizetype i = 0; i < chain.hopCount(); ++i) names << chain.hopAt(i).name();
    return names;
}

// A real database behind the editor's existing-node lists.
class ChainEditorTest : public EditorHostTest {
protected:
    // Stores the rows and adds the group to the views the editor will list. The menus put "All"
    // first, so the first view added here has index 1 there. Call it before `makeEditor`, which
    // passes the views on.
    void addGroup(const QString& name, QList<db::OutboundHandler> rows) {
        runTask(repository.addHandlersToGroup(std::move(rows), name));
        views << NodeView(db::OutboundHandlerGroup{name});
    }

    // The nodes are stored in a group called "feeds", but only the subscription is added to the
    // views, so that group gets no entry of its own in the menus.
    void addSubscription(const QString& name, const QStringList& tags) {
        // Inserted before the nodes, because each node row carries the id the database gave the
        // subscription.
        const db::Subscription subscription = runTask(repository.insertSubscription(
            db::SubscriptionsCompanion::insert(name, QStringLiteral("https://feed.example/") + name, 0, 0)));
        QList<db::OutboundHandler> rows;
        for (const QString& tag : tags) {
            rows << nodeRow(tag);
            rows.back().subId = subscription.id;
        }
        runTask(repository.addHandlersToGroup(std::move(rows), QStringLiteral("feeds")));
        views << NodeView(db::SubscriptionInfo(subscription));
    }

    // Built from `views` at the time of the call.
    ExistingNodeSources sources() { return ExistingNodeSources{repository, views}; }

    // Without a chain the editor starts with no hops. It is shown at a fixed size because the
    // popups and the drop position need a real layout. The caller owns it.
    std::unique_ptr<ChainProxyEditor> makeEditor(const std::optional<x::ChainHandlerConfig>& chain = std::nullopt) {
        auto editor = std::make_unique<ChainProxyEditor>(chain, sources(), english());
        editor->resize(400, 800);
        editor->show();
        return editor;
    }

    // Opens "Use Existing Node", reaches the view's entry and opens its submenu as the user does,
    // and waits for its nodes.
    QMenu& openView(ChainNodeMenu& point, qsizetype view) {
        QMenu& existing = point.existingMenu();
        existing.popup(QPoint(0, 0));
        // Making the entry active stands for the pointer or the arrow keys reaching it, and that
        // is what creates the submenu.
        existing.setActiveAction(existing.actions().at(view));
        QMenu* menu = point.madeViewMenu(view);
        EXPECT_NE(menu, nullptr) << "reaching a view's entry makes its submenu";
        // The failure is already recorded; `viewMenu` makes the submenu itself, so the rest can
        // run without a null pointer.
        if (menu == nullptr) menu = &point.viewMenu(view);
        menu->popup(QPoint(0, 0));
        // The nodes are read from the database asynchronously, and `nodesOf` returns null until
        // they have arrived.
        const bool isRead = processEventsUntil([&] { return point.existingNodes().nodesOf(view) != nullptr; });
        EXPECT_TRUE(isRead);
        // Lets the menu replace its loading entry with the nodes just read.
        drainEvents();
        return *menu;
    }

    // The order matters: the folder must outlast the database, and the database the repository.
    QTemporaryDir dir;
    db::AppDatabase database{dir.path(), db::silentEnvironment(dir.path())};
    db::OutboundRepository repository{database};
    QList<NodeView> views;
};

// The built-in group reads as its chip does, in the language.
TEST_F(ChainEditorTest, TheBuiltInGroupIsNamedAsItsChipIs) {
    addGroup(QStringLiteral("default"), {nodeRow(QStringLiteral("alpha"))});
    auto editor = makeEditor();
    ChainNodeMenu& first = editor->insertionPoint(0);
    first.existingMenu().popup(QPoint(0, 0));
    EXPECT_EQ(actionTexts(first.existingMenu()), (QStringList{"All", "Default"}));
}

// Follows the loading step by step: the views are listed when the menu opens, a submenu is made
// when its entry is reached, and nodes are read when that submenu opens.
TEST_F(ChainEditorTest, ExistingNodesAreReadWhenTheirViewOpensAndChainsAreLeftOut) {
    addGroup(QStringLiteral("work & home"),
             {nodeRow(QStringLiteral("alpha")), chainRow(chainOf(QStringLiteral("a chain"), {"x", "y"})),
              nodeRow(QStringLiteral("beta"))});
    addSubscription(QStringLiteral("feed"), {QStringLiteral("gamma")});
    auto editor = makeEditor();
    ChainNodeMenu& first = editor->insertionPoint(0);
    EXPECT_EQ(actionTexts(first.menu()), (QStringList{"Add New Node", "Use Existing Node"}));
    EXPECT_TRUE(first.existingMenu().isEmpty()) << "no view is listed before the menu opens";

    first.existingMenu().popup(QPoint(0, 0));
    // A single `&` in a menu text marks a shortcut letter, so the name "work & home" has to be
    // doubled to "work && home" to show one.
    EXPECT_EQ(actionTexts(first.existingMenu()), (QStringList{"All", "work && home", "feed"}))
        << "all nodes first; an outside name shows as written";
    EXPECT_EQ(first.madeViewMenu(1), nullptr);
    // Gives an early read the time to happen. Without it the next check could pass merely because
    // nothing had run yet.
    engine::testing::processEventsFor();
    EXPECT_EQ(editor->existingNodes().nodesOf(1), nullptr) << "no view is read before its submenu opens";

    first.viewMenu(1).popup(QPoint(0, 0));
    EXPECT_EQ(actionTexts(first.viewMenu(1)), QStringList{"Loading…"});
    QMenu& group = openView(first, 1);
    // Three rows were stored in the group, and the chain among them is missing here.
    EXPECT_EQ(actionTexts(group), (QStringList{"alpha", "beta"}));
    // Opening one view reads that view alone; the subscription is still unread.
    EXPECT_EQ(editor->existingNodes().nodesOf(2), nullptr);
    EXPECT_EQ(actionTexts(openView(first, 2)), QStringList{"gamma"});
    // "All" gathers from both groups: alpha and beta from one, gamma from the group behind the
    // subscription.
    EXPECT_EQ(actionTexts(openView(first, 0)), (QStringList{"alpha", "beta", "gamma"}));

    // The same node twice makes two hops of their own; removing one leaves the other.
    group.actions().at(1)->trigger();
    group.actions().at(1)->trigger();
    ASSERT_EQ(editor->chain().hopCount(), 2);
    EXPECT_EQ(hopNames(editor->chain()), (QStringList{"beta", "beta"}));
    // Both hops are called "beta", so only the key can show which one is left after the removal.
    const quint64 second = editor->chain().hopAt(1).key();
    // The menu before the first hop inserted both at the start: the second chosen is first now.
    EXPECT_EQ(editor->tile(0).title().text(), QStringLiteral("beta"));
    clickOn(editor->tile(0), QStringLiteral("hopRemove"));
    ASSERT_EQ(editor->chain().hopCount(), 1);
    EXPECT_EQ(editor->chain().hopAt(0).key(), second);
    EXPECT_EQ(editor->tile(0).key(), second);
}

// A view longer than a menu of a small screen holds is a searchable list.
TEST_F(ChainEditorTest, AViewLongerThanAMenuHoldsIsASearchableList) {
    QList<db::OutboundHandler> many;
    // The loop runs up to and including the limit, which makes one node more than a menu holds.
    // Numbers are padded to three digits, so 7 becomes "n007". Dropping the last node below leaves
    // exactly the limit.
    for (int i = 0; i <= kMenuNodeLimit; ++i) many << nodeRow(QStringLiteral("n%1").arg(i, 3, 10, QLatin1Char('0')));
    addGroup(QStringLiteral("many"), many);
    many.removeLast();
    addGroup(QStringLiteral("just enough"), many);
    auto editor = makeEditor();
    ChainNodeMenu& point = editor->insertionPoint(0);

    // Index 2 because this group was added second; the longer one has index 1.
    QMenu& justEnough = openView(point, 2);
    EXPECT_EQ(justEnough.actions().size(), kMenuNodeLimit);
    EXPECT_EQ(justEnough.findChild<ExistingNodeList*>(), nullptr);

    QMenu& tooMany = openView(point, 1);
    auto* list = tooMany.findChild<ExistingNodeList*>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->shownCount(), kMenuNodeLimit + 1);
    // The six matches are n010 to n015, which holds while `kMenuNodeLimit` is 15 and the names run
    // from n000 to n015. Another limit would change this count.
    typeInto(*list, QStringLiteral("existingNodeSearch"), QStringLiteral("N01"));
    EXPECT_EQ(list->shownCount(), 6) << "the search ignores case";
    typeInto(*list, QStringLiteral("existingNodeSearch"), QStringLiteral("n012"));
    ASSERT_EQ(list->shownCount(), 1);
    // The index counts the rows that the search left, so 0 is n012 here and not n000.
    list->choose(0);
    ASSERT_EQ(editor->chain().hopCount(), 1);
    EXPECT_EQ(editor->chain().hopAt(0).name(), QStringLiteral("n012"));

    // The other gaps list the view already read as well: a chain is built from one long group.
    for (const qsizetype gap : {1, 2}) {
        SCOPED_TRACE(gap);
        // Gap 1 lies after the only hop. Once that choice is made there are two hops, and gap 2
        // lies after the second, so each choice extends the chain at its end.
        QMenu& again = openView(editor->insertionPoint(gap), 1);
        auto* shown = again.findChild<ExistingNodeList*>();
        ASSERT_NE(shown, nullptr) << "an empty submenu";
        EXPECT_EQ(shown->shownCount(), kMenuNodeLimit + 1);
        // This list has not been searched, so row and number agree: 7 is n007 and 3 is n003.
        shown->choose(gap == 1 ? 7 : 3);
    }
    EXPECT_EQ(hopNames(editor->chain()), (QStringList{"n012", "n007", "n003"}));
}

// Closing a hop checks its form: a failing form stays open with its messages, a passing one is
// written whole, secrets included.
TEST_F(ChainEditorTest, CollapsingAHopChecksItsFormAndTheTitleFollowsTheName) {
    auto editor = makeEditor();
    // The first entry is "Add New Node", which adds a closed hop that has no node yet.
    editor->insertionPoint(0).menu().actions().at(0)->trigger();
    ASSERT_EQ(editor->chain().hopCount(), 1);
    ChainNodeTile& tile = editor->tile(0);
    EXPECT_FALSE(tile.isExpanded());
    EXPECT_EQ(tile.title().text(), QStringLiteral("Unnamed"));

    clickOn(tile, QStringLiteral("hopToggle"));
    ASSERT_NE(tile.form(), nullptr);
    OutboundFormView& form = *tile.form();
    chooseEntry(form, QStringLiteral("protocol"), QStringLiteral("Trojan"));
    typeInto(form, QStringLiteral("name"), QStringLiteral("typed"));
    // The title changes while the name is typed, before the node is written to the chain.
    EXPECT_EQ(tile.title().text(), QStringLiteral("typed"));
    typeInto(form, QStringLiteral("address"), QStringLiteral("typed.example.com"));
    typeInto(form, QStringLiteral("port"), QStringLiteral("8443"));
    clickOn(tile, QStringLiteral("hopToggle"));
    EXPECT_TRUE(tile.isExpanded());
    EXPECT_EQ(messageUnder(*tile.form(), QStringLiteral("trojan.password")), QStringLiteral("Password cannot be empty"));
    // The refused close wrote nothing: the hop still has no node, although name, address and port
    // were good.
    EXPECT_FALSE(editor->chain().hopAt(0).node().has_value());

    typeInto(*tile.form(), QStringLiteral("trojan.password"), QStringLiteral("typed secret"));
    clickOn(tile, QStringLiteral("hopToggle"));
    EXPECT_FALSE(tile.isExpanded());
    ASSERT_TRUE(editor->chain().hopAt(0).node().has_value());
    const x::OutboundHandlerConfig& node = *editor->chain().hopAt(0).node();
    x::proxy::TrojanClientConfig trojan;
    // The protocol settings are packed inside the node, so they must be unpacked before the
    // password can be read.
    core_api::unpackTo(node.protocol(), trojan);
    EXPECT_EQ(trojan.password(), "typed secret");
    EXPECT_EQ(tile.summary().text(), transportSummary(node));
}

// Sends the drag events straight to the editor, so the test needs no real mouse and no running
// drag.
TEST_F(ChainEditorTest, DroppingTheFirstHopBelowTheSecondSwapsThemAndTheSaveFollows) {
    auto editor = makeEditor(chainOf(QStringLiteral("path"), {"first", "second", "third"}));
    drainEvents();
    // Kept to show after the drop that the same tile object was moved.
    ChainNodeTile* dragged = &editor->tile(0);
    const ChainNodeTile& below = editor->tile(1);
    QMimeData mime;
    // The drag carries the hop's key as decimal text, not its position.
    mime.setData(QString::fromLatin1(ChainNodeTile::kDragMimeType), QByteArray::number(dragged->key()));
    // Three quarters of the way down is in the tile's lower half, which means "insert below". The
    // point is mapped to the editor because the events are sent there.
    const QPoint lowerHalf = below.mapTo(editor.get(), QPoint(below.width() / 2, below.height() * 3 / 4));
    // A drop reaches the widget that took the drag when it entered.
    QDragEnterEvent enter(lowerHalf, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor.get(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(lowerHalf), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor.get(), &drop);

    EXPECT_EQ(hopNames(editor->chain()), (QStringList{"second", "first", "third"}));
    EXPECT_EQ(&editor->tile(1), dragged) << "the dragged tile moves, it is not made again";
    // The save must give the new order, which shows that the drop changed the chain itself and not
    // just the tiles.
    const ChainSave save = editor->save();
    ASSERT_TRUE(save.chain) << save.message.toStdString();
    EXPECT_EQ(save.chain->handlers(0).tag(), "second");
    EXPECT_EQ(save.chain->handlers(1).tag(), "first");
}

// The handle moves its hop by Alt+Down and Alt+Up as a drag does, keeping the focus, and stops
// at the ends of the path.
TEST_F(ChainEditorTest, TheFocusedHandleMovesItsHopByAltAndTheArrows) {
    auto editor = makeEditor(chainOf(QStringLiteral("path"), {"first", "second", "third"}));
    editor->activateWindow();
    // A widget gets the keyboard focus only in an active window, so without this wait the focus
    // checks could fail at random.
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    ChainNodeTile* moved = &editor->tile(0);
    auto* handle = moved->findChild<QWidget*>(QStringLiteral("hopDragHandle"));
    ASSERT_NE(handle, nullptr);
    handle->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), handle) << "the handle takes the focus";
    // Three presses for two possible moves: second, first, third; then second, third, first; and
    // the last press changes nothing because the hop is at the end.
    QTest::keyClick(handle, Qt::Key_Down, Qt::AltModifier);
    QTest::keyClick(handle, Qt::Key_Down, Qt::AltModifier);
    QTest::keyClick(handle, Qt::Key_Down, Qt::AltModifier);
    drainEvents();
    EXPECT_EQ(hopNames(editor->chain()), (QStringList{"second", "third", "first"}));
    EXPECT_EQ(&editor->tile(2), moved) << "the tile moves, it is not made again";
    EXPECT_EQ(QApplication::focusWidget(), handle);
    // One step back from the end puts the hop in the middle again.
    QTest::keyClick(handle, Qt::Key_Up, Qt::AltModifier);
    drainEvents();
    EXPECT_EQ(hopNames(editor->chain()), (QStringList{"second", "first", "third"}));
    EXPECT_EQ(QApplication::focusWidget(), handle);
}

// Opens the same editor through `editChain`, in a dialog or on a page depending on the width, to
// check what the caller gets back.
class ChainDialogTest : public ChainEditorTest {
protected:
    // Clears the result of an earlier editor, then starts a new one without waiting for it to
    // close.
    void open(EditorPlace place, x::ChainHandlerConfig chain) {
        result.reset();
        engine::detach(run(std::move(place), std::move(chain)), QStringLiteral("editChain"));
        drainEvents();
    }

    // Resumes only when the editor closes, so `result` stays empty after a refused save. The
    // sources are collected here, so views must be added before `open`.
    QCoro::Task<> run(EditorPlace place, x::ChainHandlerConfig chain) {
        auto editing = editChain(std::move(place), sources(), std::move(chain));
        result = co_await std::move(editing);
    }

    void clickSave() {
        clickOn(*frame(), QStringLiteral("editorSave"));
        drainEvents();
    }

    // The inner value is the saved chain, and is empty if the editor was closed without saving.
    std::optional<std::optional<x::ChainHandlerConfig>> result;   // outer: the editor has closed
};

// Three saves of one dialog: too few hops, then a hop never filled in, then a complete chain.
TEST_F(ChainDialogTest, OneHopIsRefusedAndTwoAreSavedInTheDialog) {
    open(placeAt(1000), chainOf(QStringLiteral("path"), {"first"}));
    ASSERT_NE(dialog(), nullptr);
    auto* editor = dialog()->findChild<QWidget*>(QStringLiteral("chainProxyDialog"));
    ASSERT_NE(editor, nullptr);
    drainEvents();
    EXPECT_EQ(editor->width(), 400) << "the dialog is as wide as the chain editor asks";
    clickSave();
    EXPECT_FALSE(result.has_value());
    EXPECT_EQ(snackBarText(), QStringLiteral("At least two nodes are required"));
    EXPECT_EQ(snackBars.current()->duration, kChainMessageDuration);
    // Cleared so that the next text read from the snack bar must come from the next save.
    snackBars.hideCurrent();

    ChainNodeMenu* start = nullptr;
    // The menus are told apart by their gap and not by the order of the search. Gap 0 is before
    // the first hop, so the new hop becomes number one.
    for (auto* point : dialog()->findChildren<ChainNodeMenu*>()) {
        if (point->gap() == 0) start = point;
    }
    ASSERT_NE(start, nullptr);
    start->menu().actions().at(0)->trigger();
    clickSave();
    EXPECT_FALSE(result.has_value());
    EXPECT_EQ(snackBarText(), QStringLiteral("Hop 1: Server address cannot be empty")) << "a hop never filled in";
    snackBars.hideCurrent();
    // The failed save opened this form; the test itself has not expanded a hop.
    auto* opened = dialog()->findChild<OutboundFormView*>();
    ASSERT_NE(opened, nullptr) << "the failing hop is opened with its messages";
    EXPECT_EQ(messageUnder(*opened, QStringLiteral("address")), QStringLiteral("Server address cannot be empty"));
    chooseEntry(*opened, QStringLiteral("protocol"), QStringLiteral("Trojan"));
    typeInto(*opened, QStringLiteral("address"), QStringLiteral("new.example.com"));
    typeInto(*opened, QStringLiteral("port"), QStringLiteral("443"));
    typeInto(*opened, QStringLiteral("trojan.password"), QStringLiteral("secret"));
    clickSave();
    // Checks both levels: the dialog has closed, and it closed with a chain.
    ASSERT_TRUE(result && *result);
    ASSERT_EQ((*result)->handlers_size(), 2);
    EXPECT_EQ((*result)->handlers(0).address(), "new.example.com");
    // The hop that was there from the start is now second, and no field of it has changed.
    EXPECT_TRUE(sameMessage(trojanNode(QStringLiteral("first")), (*result)->handlers(1)));
    EXPECT_EQ(frame(), nullptr);
}

// Edits a stored chain on the narrow page, leaves by the back button, and compares the database
// row before and after.
TEST_F(ChainDialogTest, ThePageShowsTheStoredChainAndClosingLeavesItUntouched) {
    const x::ChainHandlerConfig stored = chainOf(QStringLiteral("my <b>chain</b>"), {"<b>first</b>", "second"});
    addGroup(QStringLiteral("default"), {chainRow(stored)});
    const db::OutboundHandler before = runTask(repository.getGroupHandlers(QStringLiteral("default"))).front();

    open(placeAt(500), before.config.chain());
    EXPECT_EQ(dialog(), nullptr);
    QWidget* page = frame();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->findChild<QWidget*>(QStringLiteral("chainProxyPage")), nullptr);
    EXPECT_EQ(control<QLineEdit>(*page, QStringLiteral("chainName"))->text(), QStringLiteral("my <b>chain</b>"));
    QList<QLabel*> titles = page->findChildren<QLabel*>(QStringLiteral("hopTitle"));
    ASSERT_EQ(titles.size(), 2);
    EXPECT_EQ(titles[0]->text(), QStringLiteral("<b>first</b>"));
    // Plain text is set explicitly, so the label does not guess from the tags that the name is
    // rich text.
    EXPECT_EQ(titles[0]->textFormat(), Qt::PlainText);
    EXPECT_EQ(page->findChildren<QLabel*>(QStringLiteral("hopSummary"))[0]->text(),
              transportSummary(stored.handlers(0)));

    typeInto(*page, QStringLiteral("chainName"), QStringLiteral("renamed"));
    // The hop is expanded first, because its address field is part of the form that opens with it.
    clickOn(*page->findChildren<ChainNodeTile*>()[0], QStringLiteral("hopToggle"));
    typeInto(*page, QStringLiteral("address"), QStringLiteral("changed.example.com"));
    clickOn(*page, QStringLiteral("backButton"));
    drainEvents();
    ASSERT_TRUE(result.has_value());
    // The outer value is set and the inner one empty: closed, with nothing to save.
    EXPECT_FALSE(*result);
    // Read again from the database, so a write made behind the caller's back would show up as a
    // difference.
    const db::OutboundHandler after = runTask(repository.getGroupHandlers(QStringLiteral("default"))).front();
    EXPECT_TRUE(sameMessage(before.config, after.config));
}

} // namespace
} // namespace nodes::testing

namespace nodes::testing {
namespace {

// The entry as the menu would draw it, by the given style.
QImage drawnEntry(const QStyle& style, QMenu& menu) {
    QStyleOptionMenuItem entry;
    entry.initFrom(&menu);
    entry.menuItemType = QStyleOptionMenuItem::Normal;
    entry.state |= QStyle::State_Enabled;
    entry.text = QStringLiteral("Tokyo");
    entry.rect = QRect(0, 0, 200, 30);
    entry.maxIconWidth = 0;
    QImage image(200, 30, QImage::Format_ARGB32);
    // A new `QImage` starts with undefined pixels. Without the fill, two images of the same entry
    // could differ by chance.
    image.fill(Qt::white);
    QPainter painter(&image);
    style.drawControl(QStyle::CE_MenuItem, &entry, &painter, &menu);
    return image;
}

// The views' entries carry the submenu arrow before their submenus exist; the nodes listed in a
// view's submenu, which inherits the style, do not.
TEST(SubmenuArrowStyleTest, OnlyTheEntriesOfTheMenuItServesShowTheArrow) {
    // Declared before the menus so that it outlives them: `setStyle` does not take ownership of a
    // style.
    SubmenuArrowStyle arrows;
    QMenu views;
    arrows.applyTo(views);
    QMenu nodesOfAView(&views);
    nodesOfAView.setStyle(&arrows);  // as a submenu made under it gets it
    const QStyle& plain = *QApplication::style();
    // The served menu must look different from the plain style, while the one that merely has the
    // style set must be drawn exactly alike, pixel for pixel.
    EXPECT_NE(drawnEntry(arrows, views), drawnEntry(plain, views));
    EXPECT_EQ(drawnEntry(arrows, nodesOfAView), drawnEntry(plain, nodesOfAView));
}

} // namespace
} // namespace nodes::testing
