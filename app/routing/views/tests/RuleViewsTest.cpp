/*
 * Checks the routing views as a whole: where an editor opens for a given window width, what a
 * save, a drag or a deletion leaves in the database, and what a view keeps while hidden. The
 * fixture supplies the window, width model and page stack, and tests reach the editors by object
 * name, in the dialog or on the stack. Results arrive through the event loop, so checks of stored
 * data follow a wait or poll the repository. The DNS tests extend the same fixture with stored
 * servers.
 */
#include "CollapsibleSection.h"
#include "ConditionSections.h"
#include "DnsServerCard.h"
#include "DnsServersView.h"
#include "RouteModesView.h"
#include "RouterRuleFormView.h"
#include "RouterRuleLists.h"
#include "RuleRows.h"

#include "DnsServers.h"

#include "RoutingStackFixture.h"

#include "ChoiceChips.h"
#include "EditorPageHost.h"
#include "MakeChild.h"
#include "TestSupport.h"
#include "WindowWidthModel.h"
#include "RunTask.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace routing {
namespace {

using engine::testing::holdsFor;
using engine::testing::processEventsUntil;

// The name is what the order checks compare; the direct target keeps the rule complete without a
// node in the database.
x::RuleConfig namedRule(const char* name) {
    x::RuleConfig rule;
    rule.set_rulename(name);
    rule.set_outboundtag("direct");
    return rule;
}

// Lists the names in the order of the rules, so that one comparison covers both the content and
// the order.
QStringList ruleNames(const x::RouterConfig& config) {
    QStringList names;
    for (const x::RuleConfig& rule : config.rules()) names.append(QString::fromStdString(rule.rulename()));
    return names;
}

// A window with the editor page stack, at a chosen width.
class RuleViewsTest : public testing::RoutingStackFixture {
protected:
    // Leaves the width model without a value, because an unknown width is a case of its own; tests
    // that want the dialog set 800 first.
    void SetUp() override {
        RoutingStackFixture::SetUp();
        window.resize(800, 700);
        // The fixture puts no layout on the window, so the stack has to be given its size by hand.
        stack->resize(window.size());
        window.show();
    }
    RoutingEditorPlace place() { return {window, width, pages}; }
    // Null while no editor dialog exists, which is also how a test tells that an editor opened on
    // a page instead.
    QDialog* dialog() const { return window.findChild<QDialog*>(QStringLiteral("editorDialog")); }
    // Finds a named child of the open dialog and gives null if either is absent, so a test waits
    // for the dialog before it uses the result.
    template <typename T>
    T* inDialog(const char* name) const {
        return dialog() ? dialog()->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }

    const settings::AppLocalizations en{settings::Language::en};
    QWidget window;
    QStackedWidget* stack = ui::makeChild<QStackedWidget>(&window);
    ui::WindowWidthModel width;
    ui::StackedEditorPageHost pages{*stack};
};

TEST_F(RuleViewsTest, RuleDialogKeepsAnUnnamedRuleOpenIgnoresTheBarrierAndCancelGivesNothing) {
    width.setWidth(800);
    int changes = 0;
    // This row is not stored; the editor works on the row it is given and reports changes through
    // the callback, so a count of calls is enough here.
    db::CustomRouteMode row{1, QStringLiteral("mine"), {}, {}};
    CustomRouterRulesEditor editor(database(), place(), row, [&](const db::CustomRouteMode&) { ++changes; }, en,
                                   &window);
    QTest::mouseClick(editor.addButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return dialog() && dialog()->isVisible(); }));
    auto* barrier = window.findChild<QWidget*>(QStringLiteral("dialogBackdrop"));
    ASSERT_NE(barrier, nullptr);
    // The backdrop spans the whole window, so clicks beside the dialog land on it and not on the
    // views beneath.
    EXPECT_EQ(barrier->geometry(), window.rect());
    EXPECT_LE(inDialog<RouterRuleFormView>("routerRuleForm")->width(), 450) << "the dialog keeps to the form's width";
    auto* cancel = inDialog<QPushButton>("editorCancel");
    auto* save = inDialog<QPushButton>("editorSave");
    EXPECT_TRUE(cancel->property("tonal").toBool());
    EXPECT_TRUE(save->property("filled").toBool());
    EXPECT_GE(save->minimumWidth(), 100);
    EXPECT_GE(cancel->minimumHeight(), 40);

    // Saving with nothing filled in must keep the dialog open and show only the first error, the
    // missing name, although the node is missing too.
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_TRUE(holdsFor([&] { return dialog() && dialog()->isVisible(); }));
    auto* nameError = inDialog<QLabel>("ruleNameError");
    EXPECT_TRUE(nameError->isVisible());
    EXPECT_EQ(nameError->text(), QStringLiteral("Please enter rule name"));
    EXPECT_FALSE(inDialog<QLabel>("ruleNodeError")->isVisible()) << "the name is reported first";

    // A click near the backdrop's corner must not dismiss the dialog, or half-typed input would be
    // lost.
    QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(holdsFor([&] { return dialog() && dialog()->isVisible(); }));

    QTest::mouseClick(cancel, Qt::LeftButton);
    // Hidden and already deleted both count as closed, as the dialog may be gone when the poll
    // looks. The backdrop gets its own wait because it need not vanish in the same moment.
    ASSERT_TRUE(processEventsUntil([&] { return !dialog() || !dialog()->isVisible(); }));
    EXPECT_TRUE(processEventsUntil([&] { return !window.findChild<QWidget*>(QStringLiteral("dialogBackdrop")); }));
    EXPECT_EQ(changes, 0);
    // The editor's own row must be untouched as well, not just the callback unused.
    EXPECT_EQ(editor.row().routerConfig.rules_size(), 0);
}

TEST_F(RuleViewsTest, NarrowOrUnknownWidthEditsRulesOnAPageAndSaveAddsOnTop) {
    // The case without a width has to come first: the model is shared by both rounds and keeps its
    // value once 599 has been set.
    for (const std::optional<double> at : {std::optional<double>{}, std::optional<double>{599}}) {
        SCOPED_TRACE(at ? "599" : "no width");
        if (at) width.setWidth(*at);
        db::CustomRouteMode row{1, QStringLiteral("mine"), {}, {}};
        *row.routerConfig.add_rules() = namedRule("old");
        std::optional<db::CustomRouteMode> saved;
        CustomRouterRulesEditor editor(database(), place(), row, [&](const db::CustomRouteMode& r) { saved = r; }, en,
                                       &window);
        QTest::mouseClick(editor.addButton(), Qt::LeftButton);
        RouterRuleFormView* form = nullptr;
        // The form is searched for in the stack, not the window, so finding it already shows that
        // it opened as a page.
        ASSERT_TRUE(processEventsUntil([&] { return (form = stack->findChild<RouterRuleFormView*>()) != nullptr; }));
        EXPECT_EQ(dialog(), nullptr);
        QTest::keyClicks(form->nameInput(), QStringLiteral("new"));
        // Block needs no node, so together with the name it makes the rule complete enough to
        // save.
        form->targetChips()->chip(QStringLiteral("block"))->click();
        QTest::mouseClick(stack->findChild<QPushButton*>(QStringLiteral("editorSave")), Qt::LeftButton);
        ASSERT_TRUE(processEventsUntil([&] { return saved.has_value(); }));
        // A new rule goes in front of the existing one, so it is the first in the list.
        EXPECT_EQ(ruleNames(saved->routerConfig), (QStringList{QStringLiteral("new"), QStringLiteral("old")}));
    }
}

TEST_F(RuleViewsTest, DraggingTheFirstOfThreeRulesBelowTheLastStoresItLast) {
    width.setWidth(800);
    NewRouteModeChoice choice{QStringLiteral("mine"), std::nullopt};
    const std::optional<db::CustomRouteMode> added = engine::testing::runTask(m_routeModes->add(choice));
    ASSERT_TRUE(added);
    // Works on the row that add returned, because it carries the id that save, the chip key and
    // the later reload need.
    db::CustomRouteMode row = *added;
    for (const char* name : {"a", "b", "c"}) *row.routerConfig.add_rules() = namedRule(name);
    // The rules are stored before the view is built, so the view loads them like those of an
    // earlier session.
    ASSERT_TRUE(engine::testing::runTask(m_routeModes->save(row)));

    RouteModesView view(database(), *m_routeModes, place(), en, &window);
    view.resize(800, 600);
    view.show();
    ASSERT_TRUE(processEventsUntil([&] { return view.chips()->keys().size() == 4; }));
    view.chips()->chip(RouteModesView::chipKey(row.id))->click();
    // The check for null matters: with no custom rules and nothing shown, two null pointers would
    // compare equal.
    ASSERT_TRUE(processEventsUntil([&] { return view.customRules() && view.shownRules() == view.customRules(); }));
    ReorderableRuleList* list = view.customRules()->list();
    ASSERT_EQ(list->rowCount(), 3);

    QWidget* first = list->row(0);
    QWidget* last = list->row(2);
    QTest::mousePress(first, Qt::LeftButton, {}, QPoint(20, first->height() / 2));
    // The events go to the first row throughout, so the drop point is turned into that row's
    // coordinates. With rows 40 high and no gaps, y 38 in the third row is 118 in the first. It is
    // worked out before the first move, while the rows are still in place.
    const QPoint below = first->mapFromGlobal(last->mapToGlobal(QPoint(20, last->height() - 2)));
    // A short move comes before the long one, so the list sees the drag begin near the press and
    // then arrive at the target.
    QTest::mouseMove(first, QPoint(20, first->height() / 2 + 10));
    QTest::mouseMove(first, below);
    QTest::mouseRelease(first, Qt::LeftButton, {}, below);

    const QStringList expected{QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a")};
    // The drop is saved asynchronously, so the stored mode is read again in each poll until the
    // new order appears.
    EXPECT_TRUE(processEventsUntil([&] {
        const std::optional<db::CustomRouteMode> stored = engine::testing::runTask(m_routeModes->reload(row.id));
        return stored && ruleNames(stored->routerConfig) == expected;
    }));
    // The row held by the editor must match the database, or its next change would start from the
    // old order.
    EXPECT_EQ(ruleNames(view.customRules()->row().routerConfig), expected);
}

// A custom mode goes with all its rules, and a connection on it changes mode: the chip's Delete
// asks first, and only the dialog's Delete deletes.
TEST_F(RuleViewsTest, DeletingACustomModeAsksFirstAndCancelKeepsIt) {
    NewRouteModeChoice choice{QStringLiteral("mine"), std::nullopt};
    const std::optional<db::CustomRouteMode> added = engine::testing::runTask(m_routeModes->add(choice));
    ASSERT_TRUE(added);
    RouteModesView view(database(), *m_routeModes, place(), en, &window);
    view.resize(800, 600);
    view.show();
    ASSERT_TRUE(processEventsUntil([&] { return view.chips()->keys().size() == 4; }));
    QPushButton* chip = view.chips()->chip(RouteModesView::chipKey(added->id));
    // Cancel has to come first, since the other answer deletes the mode that both rounds need.
    for (const char* answer : {"confirmCancel", "confirmAction"}) {
        SCOPED_TRACE(answer);
        emit chip->customContextMenuRequested(QPoint(4, 4));
        QMenu* menu = view.findChild<QMenu*>();
        ASSERT_NE(menu, nullptr);
        menu->actions().front()->trigger();
        // Triggering an action from code does not close its menu, so it is closed here before the
        // next round opens another.
        menu->close();
        QDialog* asked = nullptr;
        ASSERT_TRUE(processEventsUntil([&] { return (asked = window.findChild<QDialog*>(QStringLiteral("confirmDialog"))) && asked->isVisible(); }));
        EXPECT_TRUE(asked->findChild<QLabel*>(QStringLiteral("confirmMessage"))->text().contains(QStringLiteral("\u201cmine\u201d")));
        asked->findChild<QPushButton*>(QString::fromLatin1(answer))->click();
        engine::testing::processEventsFor();
        // Qt holds back objects marked with deleteLater until control returns to an event loop, so
        // their deletion is forced here. Otherwise the next round's findChild could return the old
        // menu or dialog.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (QString::fromLatin1(answer) == QLatin1String("confirmCancel")) {
            // After the cancel the mode must remain both in the table and among the chips.
            EXPECT_TRUE(engine::testing::runTask(m_routeModes->reload(added->id)).has_value());
            EXPECT_EQ(view.chips()->keys().size(), 4);
        }
    }
    EXPECT_TRUE(processEventsUntil([&] { return view.chips()->keys().size() == 3; }));
    EXPECT_FALSE(engine::testing::runTask(m_routeModes->reload(added->id)).has_value());
}

// The modes that cannot be read say so in the language, with the database's reason below.
TEST_F(RuleViewsTest, AFailedLoadOfTheModesSaysSoWithTheReasonBelow) {
    // Renaming the table before the view exists makes its first load fail with a genuine database
    // error, whose text is the reason checked below.
    execSql(QStringLiteral("ALTER TABLE custom_route_modes RENAME TO gone"));
    RouteModesView view(database(), *m_routeModes, place(), en, &window);
    view.resize(800, 600);
    view.show();
    auto* message = view.findChild<QLabel*>(QStringLiteral("routeModesMessage"));
    ASSERT_NE(message, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return message->isVisible(); }));
    EXPECT_TRUE(message->text().startsWith(QStringLiteral("Cannot load the route modes: "))) << message->text().toStdString();
    EXPECT_TRUE(message->text().endsWith(QStringLiteral("\nDetails: no such table: custom_route_modes")))
        << message->text().toStdString();
    // The message is built again in the new language while the failure stands, with no new load.
    view.retranslate(settings::AppLocalizations(settings::Language::zh));
    EXPECT_TRUE(message->text().startsWith(QStringLiteral("无法载入路由模式："))) << message->text().toStdString();
}

TEST_F(RuleViewsTest, FilledSectionsShowThePrimaryColourAndKeepTheirTextWhileCollapsed) {
    RouterRuleFormView form(database(), std::nullopt, en);
    form.resize(450, 800);
    form.show();
    CollapsibleSection* domain = form.section(ConditionSection::domain);
    EXPECT_FALSE(domain->isFilled());
    // The section starts collapsed and its title toggles it, so it must be opened before the input
    // can take keys.
    QTest::mouseClick(domain->titleButton(), Qt::LeftButton);
    ASSERT_TRUE(domain->isExpanded());
    QTest::keyClicks(form.domainCondition()->input(), QStringLiteral("example.com"));
    QTest::mouseClick(form.domainCondition()->addButton(), Qt::LeftButton);
    EXPECT_TRUE(domain->isFilled());
    // A filled section marks its title with the palette's highlight colour, compared with the
    // form's own palette so that no fixed colour is assumed.
    EXPECT_EQ(domain->titleButton()->palette().color(QPalette::ButtonText), form.palette().color(QPalette::Highlight));
    EXPECT_FALSE(form.section(ConditionSection::ip)->isFilled());

    // This text is typed but not added. It must survive closing and reopening the section, yet
    // stay out of the rule, which still holds one domain at the end.
    QTest::keyClicks(form.domainCondition()->input(), QStringLiteral("pending"));
    QTest::mouseClick(domain->titleButton(), Qt::LeftButton);
    EXPECT_FALSE(domain->isExpanded());
    QTest::mouseClick(domain->titleButton(), Qt::LeftButton);
    EXPECT_EQ(form.domainCondition()->input()->text(), QStringLiteral("pending"));
    EXPECT_EQ(form.model().rule().geodomains_size(), 1);
}

class DnsServersViewTest : public RuleViewsTest {
protected:
    // Adds servers named "server 0", "server 1" and so on, waiting for each to be stored. It
    // returns void because ASSERT_TRUE can be used only in such functions; a failure there leaves
    // this helper, not the calling test.
    void addStored(int count) {
        for (int i = 0; i < count; ++i) {
            x::DnsServerConfig config;
            config.set_name(QStringLiteral("server %1").arg(i).toStdString());
            config.mutable_plaindnsserver()->add_addresses("9.9.9.9:53");
            ASSERT_TRUE(engine::testing::runTask(m_dnsServers->add(config, defaultDnsServers())));
        }
    }
};

TEST_F(DnsServersViewTest, NarrowViewsGetOneColumnAndWideOnesAColumnPerThreeHundred) {
    DnsServersView view(*m_dnsServers, place(), en, &window);
    // The expected count is the width divided by 300, rounded down, but at least one: 250 gives 0
    // and so 1, 650 gives 2 and 960 gives 3.
    for (const auto& [viewWidth, columns] : {std::pair{250, 1}, std::pair{650, 2}, std::pair{960, 3}}) {
        SCOPED_TRACE(viewWidth);
        view.resize(viewWidth, 500);
        view.show();
        EXPECT_TRUE(processEventsUntil([&] { return view.columnCount() == columns; }));
        EXPECT_EQ(view.cards().size(), 3u);
        for (DnsServerCard* card : view.cards()) EXPECT_TRUE(card->isVisible());
    }
}

TEST_F(DnsServersViewTest, KeepsItsScrollAndListAcrossTabSwitches) {
    // Twelve stored servers and the three built-in ones make the 15 entries expected below.
    addStored(12);
    QTabWidget tabs(&window);
    // The low height makes fifteen cards overflow, so that there is something to scroll.
    tabs.resize(700, 400);
    auto* modes = ui::makeChild<RouteModesView>(&tabs, database(), *m_routeModes, place(), en);
    auto* dns = ui::makeChild<DnsServersView>(&tabs, *m_dnsServers, place(), en);
    tabs.addTab(modes, QStringLiteral("Mode"));
    tabs.addTab(dns, QStringLiteral("DNS"));
    tabs.show();
    tabs.setCurrentWidget(dns);
    ASSERT_TRUE(processEventsUntil([&] { return dns->entries().size() == 15; }));
    QScrollBar* bar = dns->scrollArea()->verticalScrollBar();
    // A scroll bar cuts a value down to its maximum, which grows only once the cards are laid out.
    // Setting 100 too early would leave a smaller value.
    ASSERT_TRUE(processEventsUntil([&] { return bar->maximum() > 100; }));
    bar->setValue(100);

    tabs.setCurrentWidget(modes);
    // Lets the hide, and after the second switch the show, take full effect, so that a reload or a
    // scroll reset would be seen by the checks.
    engine::testing::drainEvents();
    tabs.setCurrentWidget(dns);
    engine::testing::drainEvents();
    EXPECT_EQ(bar->value(), 100);
    EXPECT_EQ(dns->entries().size(), 15);
    EXPECT_EQ(dns->cards().size(), 15u);
}

} // namespace
} // namespace routing
