/*
 * Drives the routing views, forms and dialogs with simulated input and compares the texts, the
 * built rules and the stored rows that result. A test hands its view the fixture's database or
 * repositories and, where editors can open, a place made of the window, width model and page host.
 * Loading, saving and asking run as coroutines, so a test acts, lets processEventsUntil turn the
 * event loop until the outcome shows, and uses holdsFor where nothing may change. Several tests
 * then switch between English and Chinese, since texts already on screen must follow.
 */
#include "DnsRuleFormView.h"
#include "DnsServerCard.h"
#include "DnsRuleLists.h"
#include "DnsServerFormView.h"
#include "DnsServersView.h"
#include "NewRouteModeDialog.h"
#include "RouteModesView.h"
#include "RouterRuleLists.h"
#include "ConditionSections.h"
#include "RuleChips.h"
#include "RuleRows.h"
#include "RouterRuleFormView.h"

#include "RoutingStackFixture.h"

#include "ChoiceChips.h"
#include "OutboundRepository.h"
#include "Detach.h"
#include "EditorPageHost.h"
#include "MakeChild.h"
#include "TestSupport.h"
#include "Theme.h"
#include "WindowWidthModel.h"
#include "RunTask.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace routing {
namespace {

using engine::testing::processEventsUntil;

const settings::AppLocalizations en{settings::Language::en};
const settings::AppLocalizations zh{settings::Language::zh};

// The page host refers to the stack and is declared after it, so it goes first on destruction. A
// view that a test builds on its own stack with this window as parent is gone before the window
// is, and so is not deleted twice.
class RuleFormsTest : public testing::RoutingStackFixture {
protected:
    void SetUp() override {
        RoutingStackFixture::SetUp();
        window.resize(800, 700);
        // A child widget counts as visible only while its parents are shown, so without this the
        // waits on isVisible would time out.
        window.show();
        // 800 lies above the 600 break at which the layout turns narrow; a test that wants the
        // narrow form sets a smaller width itself.
        width.setWidth(800);
    }
    RoutingEditorPlace place() { return {window, width, pages}; }
    // Looks the dialog up afresh at each call, because one test opens it twice. It gives null
    // while no dialog exists, which is why the waits check the pointer before isVisible.
    NewRouteModeDialog* modeDialog() const {
        return window.findChild<NewRouteModeDialog*>(QStringLiteral("newRouteModeDialog"));
    }

    QWidget window;
    QStackedWidget* stack = ui::makeChild<QStackedWidget>(&window);
    ui::WindowWidthModel width;
    ui::StackedEditorPageHost pages{*stack};
};

TEST_F(RuleFormsTest, NewModeDialogNeedsANameKeepsItAsTypedAndCancelGivesNothing) {
    // The outer optional tells whether the dialog has answered at all, the inner one whether the
    // answer was a choice or a cancel. With a single optional, a cancelled dialog would look the
    // same as one still open.
    std::optional<std::optional<NewRouteModeChoice>> result;
    // The coroutine reads its captures from this closure after it resumes, so the closure is kept
    // in a named local that outlives the dialog. Calling a temporary lambda here would leave the
    // captures dangling at the first suspension.
    const auto ask = [&]() -> QCoro::Task<> { result = co_await NewRouteModeDialog::ask(window, en); };
    engine::detach(ask(), QStringLiteral("test"));
    ASSERT_TRUE(processEventsUntil([&] { return modeDialog() && modeDialog()->isVisible(); }));
    EXPECT_EQ(modeDialog()->copySource()->currentIndex(), -1) << "no copy source at first";
    // Confirming without a name must do nothing, and holdsFor watches for a while that neither an
    // answer arrives nor the dialog closes.
    QTest::mouseClick(modeDialog()->confirmButton(), Qt::LeftButton);
    EXPECT_TRUE(engine::testing::holdsFor([&] { return !result && modeDialog()->isVisible(); }));

    // The blanks on both sides are deliberate: the name must come back untrimmed.
    QTest::keyClicks(modeDialog()->nameInput(), QStringLiteral(" Work "));
    // The box starts at -1, for no source; index 1 is the white mode, as the copyFrom check below
    // confirms.
    modeDialog()->copySource()->setCurrentIndex(1);
    QTest::mouseClick(modeDialog()->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(result->has_value());
    EXPECT_EQ((*result)->name, QStringLiteral(" Work "));
    EXPECT_EQ((*result)->copyFrom, settings::DefaultRouteMode::white);

    // Clears the first answer, or the wait after the cancel would succeed at once on the old
    // value.
    result.reset();
    engine::detach(ask(), QStringLiteral("test"));
    ASSERT_TRUE(processEventsUntil([&] { return modeDialog() && modeDialog()->isVisible(); }));
    // A name is typed so that the empty result can come only from the cancel and not from a
    // missing name.
    QTest::keyClicks(modeDialog()->nameInput(), QStringLiteral("Other"));
    QTest::mouseClick(modeDialog()->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(result->has_value());
}

// Styled as in the program, every chip shows whole, its bottom border too.
TEST_F(RuleFormsTest, TheModeChipsShowWhole) {
    // Borders and padding from the style sheet enlarge the chips, so sizes measured without it
    // would prove nothing. Set on the window, it reaches the view as its child.
    window.setStyleSheet(ui::themeStyleSheet(ui::themePalette(false)));
    RouteModesView view(database(), *m_routeModes, place(), en, &window);
    view.resize(800, 600);
    view.show();
    ASSERT_TRUE(processEventsUntil([&] { return view.chips()->keys().size() == 3; }));
    // Runs the layout work still queued after the chips appeared, so that the geometry read below
    // is final.
    engine::testing::drainEvents();
    const QWidget* strip = view.chips()->parentWidget();  // the scroll area's viewport
    for (const QString& key : view.chips()->keys()) {
        SCOPED_TRACE(key.toStdString());
        const QPushButton* chip = view.chips()->chip(key);
        // The chip's rectangle in the strip's coordinates. QRect::bottom is top plus height minus
        // one, so a chip 32 high at y 0 has its bottom at 31 and fits a strip of 32 but not one of
        // 31.
        const QRect shown(chip->mapTo(strip, QPoint(0, 0)), chip->size());
        EXPECT_TRUE(strip->rect().contains(shown)) << shown.bottom() << " in a strip of " << strip->height();
    }
}

// Follows a mode from the add dialog to its deletion. The three built-in modes give the starting
// count, so four chips mean that the new one has been stored and shown.
TEST_F(RuleFormsTest, AnAddedModeJoinsLastUnchosenAndItsMenuDeletesIt) {
    RouteModesView view(database(), *m_routeModes, place(), en, &window);
    view.show();
    ASSERT_TRUE(processEventsUntil([&] { return view.chips()->keys().size() == 3; }));
    QTest::mouseClick(view.addButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return modeDialog() && modeDialog()->isVisible(); }));
    QTest::keyClicks(modeDialog()->nameInput(), QStringLiteral("Work"));
    QTest::mouseClick(modeDialog()->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return view.chips()->keys().size() == 4; }));
    const QString key = view.chips()->keys().last();
    EXPECT_EQ(view.chips()->chip(key)->text(), QStringLiteral("Work"));
    // Adding must not choose: the chosen mode is still black, although a new chip has joined the
    // row.
    EXPECT_EQ(view.model().state().chosen, ChosenRouteMode(settings::DefaultRouteMode::black));

    // Shows the new mode's rules before deleting it, so that the later return to the default rules
    // is a real change.
    view.chips()->chip(key)->click();
    ASSERT_TRUE(processEventsUntil([&] { return view.shownRules() == view.customRules(); }));
    QPushButton* chip = view.chips()->chip(key);
    // Sends the signal that a right click would cause, which needs no real pointer position. The
    // menu is then found as a child of the view.
    emit chip->customContextMenuRequested(QPoint(4, 4));
    QMenu* menu = view.findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("Delete"));
    menu->actions().first()->trigger();
    QPushButton* agree = nullptr;
    // The confirm dialog opens some time after the menu action, so the poll searches for its
    // button again each round and leaves it in agree once it is visible.
    ASSERT_TRUE(processEventsUntil([&] {
        const auto* asked = window.findChild<QDialog*>(QStringLiteral("confirmDialog"));
        agree = asked ? asked->findChild<QPushButton*>(QStringLiteral("confirmAction")) : nullptr;
        return agree && agree->isVisible();
    }));
    agree->click();
    ASSERT_TRUE(processEventsUntil([&] { return view.chips()->keys().size() == 3; }));
    EXPECT_EQ(view.shownRules(), view.defaultRules());
    // The repository lists stored custom modes only: it is empty here while the three built-in
    // chips remain.
    EXPECT_TRUE(engine::testing::runTask(m_routeModes->loadAll()).isEmpty());
}

TEST_F(RuleFormsTest, ALanguageChangeRetextsTheOpenTabs) {
    RouteModesView modes(database(), *m_routeModes, place(), en, &window);
    DnsServersView dns(*m_dnsServers, place(), en, &window);
    ASSERT_TRUE(processEventsUntil([&] { return modes.chips()->keys().size() == 3; }));
    // The key does not depend on the language, so the same key finds the chip before and after the
    // change.
    const QString white = RouteModesView::chipKey(settings::DefaultRouteMode::white);
    EXPECT_EQ(modes.chips()->chip(white)->text(), QStringLiteral("White List"));
    EXPECT_EQ(dns.addButton()->text(), QStringLiteral("Add DNS Server"));
    modes.retranslate(zh);
    dns.retranslate(zh);
    EXPECT_EQ(modes.chips()->chip(white)->text(), QStringLiteral("白名单"));
    EXPECT_EQ(modes.defaultRules()->heading()->text(), QStringLiteral("路由规则"));
    EXPECT_EQ(dns.addButton()->text(), QStringLiteral("添加DNS服务器"));
}

TEST_F(RuleFormsTest, DnsRuleFormCountsEnabledConditionsAndKeepsTheTickOrder) {
    DnsRuleFormView form(database(), std::nullopt, en);
    form.show();
    // Triggers the menu entry with the given text, which toggles it: a second call with the same
    // name unticks it. A name that matches no entry does nothing, and the counts below would then
    // fail.
    const auto tick = [&](const char* name) {
        for (QAction* action : form.typeMenu()->actions())
            if (action->text() == QLatin1String(name)) action->trigger();
    };
    EXPECT_TRUE(form.enabledCount()->text().endsWith(QStringLiteral("Enabled conditions: 0")));
    tick("DnsType_AAAA");
    EXPECT_TRUE(form.enabledCount()->text().endsWith(QStringLiteral("Enabled conditions: 1")));
    tick("DnsType_A");
    // The types are stored in the order they were ticked, AAAA before A, and not in an order of
    // the form's own.
    ASSERT_EQ(form.model().rule().includedtypes_size(), 2);
    EXPECT_EQ(form.model().rule().includedtypes(0), x::DnsType_AAAA);
    EXPECT_EQ(form.model().rule().includedtypes(1), x::DnsType_A);
    // Two ticked types still count as one condition, because the count is of kinds of condition
    // and not of the values within them. It drops to 0 once both are unticked.
    EXPECT_TRUE(form.enabledCount()->text().endsWith(QStringLiteral("Enabled conditions: 1")));
    tick("DnsType_AAAA");
    tick("DnsType_A");
    EXPECT_TRUE(form.enabledCount()->text().endsWith(QStringLiteral("Enabled conditions: 0")));

    // The build gives nothing while the form is incomplete and reports one error at a time: first
    // the name, then, once a name is typed, the server.
    EXPECT_FALSE(form.buildDnsRule());
    const auto nameError = form.findChild<QLabel*>(QStringLiteral("dnsRuleNameError"));
    const auto serverError = form.findChild<QLabel*>(QStringLiteral("dnsRuleServerError"));
    EXPECT_EQ(nameError->text(), QStringLiteral("Please enter rule name"));
    EXPECT_FALSE(serverError->isVisible()) << "the name is asked for first";
    QTest::keyClicks(form.nameInput(), QStringLiteral("mine"));
    EXPECT_FALSE(form.buildDnsRule());
    EXPECT_FALSE(nameError->isVisible());
    EXPECT_EQ(serverError->text(), QStringLiteral("Select at least one dns server"));

    // An error already on screen must change language in place, without another attempt to build.
    form.retranslate(zh);
    EXPECT_EQ(serverError->text(), QStringLiteral("请选择一个DNS服务器"));
    EXPECT_TRUE(form.enabledCount()->text().endsWith(QStringLiteral("已启用的条件: 0")));
}

TEST_F(RuleFormsTest, DnsServerFormShowsTheFieldsOfItsKindAndKeepsTheAddressAcrossKinds) {
    DnsServerFormView form(std::nullopt, en);
    form.show();
    EXPECT_EQ(form.typeChoice()->currentText(), QStringLiteral("UDP/TCP"));
    EXPECT_TRUE(form.addressInput()->isVisible());
    EXPECT_TRUE(form.clientIpInput()->isVisible());
    EXPECT_FALSE(form.poolsInput()->isVisible());
    EXPECT_TRUE(form.nameInput()->text().isEmpty());

    // The form refuses this text for the plain kind, but must leave it in the field: the check
    // after the change of kind expects it unaltered.
    QTest::keyClicks(form.addressInput(), QStringLiteral("1.1.1.1:53, 8.8.8.8:53"));
    EXPECT_FALSE(form.buildDnsServerConfig());
    EXPECT_EQ(form.addressError()->text(), QStringLiteral("Invalid Address"));

    form.typeChoice()->setCurrentIndex(static_cast<int>(DnsServerType::doh));
    // Qt sends activated only when a user picks an entry, not on setCurrentIndex, so the test
    // emits it. The casts rely on the box listing the kinds in the order of the enum.
    emit form.typeChoice()->activated(static_cast<int>(DnsServerType::doh));
    EXPECT_EQ(form.addressInput()->text(), QStringLiteral("1.1.1.1:53, 8.8.8.8:53"));
    form.typeChoice()->setCurrentIndex(static_cast<int>(DnsServerType::fake));
    emit form.typeChoice()->activated(static_cast<int>(DnsServerType::fake));
    // The fake kind swaps the address and client IP fields for the pools field.
    EXPECT_TRUE(form.poolsInput()->isVisible());
    EXPECT_FALSE(form.addressInput()->isVisible());
    EXPECT_FALSE(form.clientIpInput()->isVisible());
}

TEST_F(RuleFormsTest, AddedServerGetsACardAndTheBuiltInCardsCannotBeEditedOrDeleted) {
    DnsServersView view(*m_dnsServers, place(), en, &window);
    view.resize(700, 600);
    view.show();
    ASSERT_TRUE(processEventsUntil([&] { return view.cards().size() == 3; }));
    // A built-in card has no delete button at all, rather than a disabled one.
    for (DnsServerCard* card : view.cards()) EXPECT_EQ(card->findChild<QToolButton*>(QStringLiteral("deleteDnsServer")), nullptr);
    // Clicking a built-in card must open no editor; holdsFor gives a wrongly opened dialog time to
    // appear.
    QTest::mouseClick(view.cards().front(), Qt::LeftButton);
    EXPECT_TRUE(engine::testing::holdsFor([&] { return !window.findChild<QDialog*>(QStringLiteral("editorDialog")); }));

    QTest::mouseClick(view.addButton(), Qt::LeftButton);
    DnsServerFormView* form = nullptr;
    // The assignment inside the condition keeps the form that ended the wait, so no second search
    // is needed.
    ASSERT_TRUE(processEventsUntil([&] { return (form = window.findChild<DnsServerFormView*>()) != nullptr; }));
    QTest::keyClicks(form->nameInput(), QStringLiteral("Mine"));
    QTest::keyClicks(form->addressInput(), QStringLiteral("9.9.9.9:53"));
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("editorSave")), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return view.cards().size() == 4; }));
    EXPECT_EQ(view.entries().last().name, QStringLiteral("Mine"));
    // Four cards but one stored row: the built-in servers are shown without being in the table.
    EXPECT_EQ(engine::testing::runTask(m_dnsServers->loadStored()).size(), 1);

    QToolButton* remove = view.cards().back()->findChild<QToolButton*>(QStringLiteral("deleteDnsServer"));
    ASSERT_NE(remove, nullptr);
    // A server goes on this one click, with no question in between, unlike a route mode.
    QTest::mouseClick(remove, Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return view.cards().size() == 3; }));
    EXPECT_TRUE(engine::testing::runTask(m_dnsServers->loadStored()).isEmpty());
}

TEST_F(RuleFormsTest, BuiltInRulesExplainMatchingOpenToTheirLinesAndFollowTheLanguage) {
    DefaultRouterRulesView view(database(), settings::DefaultRouteMode::proxyAll, place(), en);
    view.show();
    EXPECT_EQ(view.heading()->text(), QStringLiteral("Router Rules"));
    EXPECT_TRUE(view.heading()->toolTip().startsWith(QStringLiteral("For each connection, rules are matched")));
    // Taken once and used after the click, which holds because opening a row shows its summary
    // without replacing the row.
    auto rows = view.rules()->findChildren<ExpandableRuleRow*>();
    ASSERT_EQ(rows.size(), 9);
    EXPECT_FALSE(rows.first()->findChild<QWidget*>(QStringLiteral("ruleSummary"))->isVisible());
    QTest::mouseClick(rows.first()->toggleButton(), Qt::LeftButton);
    EXPECT_TRUE(rows.first()->findChild<QWidget*>(QStringLiteral("ruleSummary"))->isVisible());

    view.retranslate(zh);
    EXPECT_EQ(view.heading()->text(), QStringLiteral("路由规则"));
    EXPECT_TRUE(view.dnsRules()->heading()->toolTip().startsWith(QStringLiteral("对于每一个DNS请求")));
    const QStringList titles = [&] {
        QStringList texts;
        for (QLabel* title : view.rules()->findChildren<QLabel*>(QStringLiteral("ruleTitle"))) texts << title->text();
        return texts;
    }();
    EXPECT_TRUE(titles.contains(QStringLiteral("全局直连域名")));
    // A condition's label carries one colon, its own.
    QStringList labels;
    for (QLabel* label : view.rules()->findChildren<QLabel*>(QStringLiteral("summaryLabel")))
        if (!label->text().isEmpty()) labels << label->text();
    // Without this, an empty list would let the loop below pass with nothing checked.
    ASSERT_FALSE(labels.isEmpty());
    for (const QString& label : labels) EXPECT_LE(label.count(u':'), 1) << label.toStdString();
}

TEST_F(RuleFormsTest, TheServerChipMovesUnderTheTitleBelowSixHundred) {
    DefaultDnsRulesView view(settings::DefaultRouteMode::black, place(), en);
    view.show();
    // Finds the heading anew at each call, so it works whether the view rebuilds its rows or only
    // their layout. A horizontal layout means beside; with another kind of layout the cast gives
    // null.
    const auto chipIsBeside = [&] {
        QWidget* heading = view.rules()->findChild<QWidget*>(QStringLiteral("ruleHeading"));
        auto* title = heading->findChild<QLabel*>(QStringLiteral("ruleTitle"));
        auto* chip = heading->findChild<QLabel*>(QStringLiteral("dnsServerChip"));
        return qobject_cast<QHBoxLayout*>(heading->layout()) != nullptr && title && chip;
    };
    EXPECT_TRUE(chipIsBeside());
    // One below the limit, down from the 800 of SetUp. The view's own size is left alone: the
    // change comes through the shared width model.
    width.setWidth(599);
    EXPECT_FALSE(chipIsBeside());
}

// A rule's chip names its node as stored and says when the node is gone, in either language.
TEST_F(RuleFormsTest, TargetChipsFollowTheirNodeAndAnEditedRuleChoosesIt) {
    db::OutboundHandler node;
    node.config.mutable_outbound()->set_tag("Tokyo 01");
    // The id comes from the database when the node is stored, and a rule refers to the node by
    // that id written as text.
    const db::OutboundHandler stored = engine::testing::runTask(db::OutboundRepository(database()).addHandlerToDefaultGroup(node));
    const auto rule = [](std::string outbound, std::string selector) {
        x::RuleConfig r;
        r.set_outboundtag(outbound);
        r.set_selectortag(selector);
        return r;
    };
    // How a target becomes a text: the tag "direct" and an empty pair have fixed names, one
    // selector name is shown translated and others as they stand, and any other tag is read as a
    // node id. An id without a node, such as 999, and a tag that is no number, such as "abc", both
    // end as a deleted node.
    const struct {
        const char* name;
        x::RuleConfig rule;
        QString text;
    } cases[] = {{"direct", rule("direct", ""), QStringLiteral("Direct")},
                 {"block", rule("", ""), QStringLiteral("Block")},
                 {"proxy selector", rule("", "代理"), QStringLiteral("Proxy")},
                 {"other selector", rule("", "Streaming"), QStringLiteral("Streaming")},
                 {"node", rule(std::to_string(stored.id), ""), QStringLiteral("Tokyo 01")},
                 {"gone node", rule("999", ""), QStringLiteral("Deleted Node")},
                 {"not a number", rule("abc", ""), QStringLiteral("Deleted Node")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RuleTargetChip chip(database(), c.rule, en);
        EXPECT_TRUE(processEventsUntil([&] { return chip.text() == c.text; }));
        // The node is looked up after the chip is built, so the text must also stay right for a
        // while and not be overwritten by a late result.
        EXPECT_TRUE(engine::testing::holdsFor([&] { return chip.text() == c.text; }));
    }

    db::OutboundRepository repository(database());
    RuleTargetChip chip(database(), rule(std::to_string(stored.id), ""), en);
    ASSERT_TRUE(processEventsUntil([&] { return chip.text() == QStringLiteral("Tokyo 01"); }));
    // The second node has the same name but its own id, so deleting it shows that the chip goes by
    // id and not by name.
    const db::OutboundHandler other = engine::testing::runTask(repository.addHandlerToDefaultGroup(node));
    engine::testing::runTask(repository.deleteHandlers({other.id}));
    EXPECT_TRUE(engine::testing::holdsFor([&] { return chip.text() == QStringLiteral("Tokyo 01"); }))
        << "another node's deletion leaves it";
    // The chip is not told of this deletion by the test; it has to notice the change in the
    // repository itself.
    engine::testing::runTask(repository.deleteHandlers({stored.id}));
    ASSERT_TRUE(processEventsUntil([&] { return chip.showsDeletedNode(); }));
    EXPECT_EQ(chip.text(), QStringLiteral("Deleted Node"));
    chip.retranslate(zh);
    EXPECT_EQ(chip.text(), QStringLiteral("已删除的节点"));

    // The first node is gone by now, so the form needs a fresh one, and its id is taken from what
    // was stored.
    const db::OutboundHandler again = engine::testing::runTask(repository.addHandlerToDefaultGroup(node));
    RouterRuleFormView form(database(), rule(std::to_string(again.id), ""), en);
    ASSERT_TRUE(processEventsUntil([&] { return form.nodeChoice()->currentText() == QStringLiteral("Tokyo 01"); }));
    // A rule without a name is refused, so one is typed to let the build reach the node choice.
    QTest::keyClicks(form.nameInput(), QStringLiteral("n"));
    const std::optional<x::RuleConfig> built = form.buildRouterRule();
    ASSERT_TRUE(built);
    // The chosen node must go back into the rule as the id it was read from, not as the name shown
    // in the box.
    EXPECT_EQ(built->outboundtag(), std::to_string(again.id));
}

} // namespace
} // namespace routing

namespace routing {
namespace {

// A typed range that is none is refused with the reason under the field, in the language shown;
// a good one is added and the reason goes.
TEST_F(RuleFormsTest, AnInvalidRangeIsRefusedAloud) {
    x::RuleConfig rule;
    // Counts the calls to the change callback, which has to run for an accepted range and stay
    // silent for a refused one.
    int changes = 0;
    // Gone before the rule it edits.
    const auto condition = std::make_unique<IpCondition>(rule, database(), [&] { ++changes; }, zh, &window);
    condition->show();
    auto* error = condition->findChild<QLabel*>(QStringLiteral("ipError"));
    ASSERT_NE(error, nullptr);
    // An IPv4 prefix is at most 32 bits long, so /33 is just out of range. Return submits the
    // field, and the add button is tried further down.
    QTest::keyClicks(condition->input(), QStringLiteral("10.0.0.0/33"));
    QTest::keyClick(condition->input(), Qt::Key_Return);
    // isHidden asks about the label's own state, whatever its parents are doing, while isVisible
    // would also need each parent to be shown.
    EXPECT_FALSE(error->isHidden());
    EXPECT_EQ(error->text(), QStringLiteral("无效的CIDR"));
    EXPECT_EQ(rule.dstcidrs_size(), 0);
    EXPECT_EQ(changes, 0);
    // setText replaces whatever is still in the field, where keyClicks would add to the refused
    // text.
    condition->input()->setText(QStringLiteral("10.0.0.0/8"));
    condition->addButton()->click();
    EXPECT_TRUE(error->isHidden());
    ASSERT_EQ(rule.dstcidrs_size(), 1);
    EXPECT_EQ(changes, 1);
}

} // namespace
} // namespace routing
