/*
 * Runs the set pages, their editor dialogs and the tab that holds them against the fixture's
 * database, checking both what the widgets show and what ends up stored. Pages load and save
 * asynchronously, so a test shows a page, waits until an expected state appears, acts through
 * clicks or emitted signals, and waits again before it compares. The later tests cover the routing
 * page that hosts the tab, and two dialog parts that need no database.
 */
#include "AppListEditor.h"
#include "AppSetsPage.h"
#include "IpListEditor.h"
#include "RoutingPage.h"
#include "RoutingPages.h"
#include "DomainListEditor.h"
#include "GeoSetsPage.h"
#include "GreatDomainSetDialog.h"
#include "LargeSetRow.h"
#include "NameListField.h"
#include "SetChipList.h"
#include "SetDialogParts.h"
#include "SetNameField.h"
#include "SetsTab.h"

#include "RoutingStackFixture.h"

#include "ChoiceChips.h"
#include "EditorPageHost.h"
#include "TestSupport.h"
#include "WindowWidthModel.h"
#include "RunTask.h"

#include <QCoroTask>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <memory>

namespace routing {
namespace {

using engine::testing::processEventsUntil;

// The set pages in a window of their own, editors opening over it as on a wide window.
class SetPagesTest : public testing::RoutingStackFixture {
protected:
    void SetUp() override {
        RoutingStackFixture::SetUp();
        // The width model is set by hand; nothing here ties it to the size of the window below.
        width.setWidth(800);
        window.resize(900, 700);
        window.show();
    }
    // The editor place is a callback that captures the fixture, so it is built anew on each
    // request and must not be called after the fixture is gone.
    RoutingViewServices services() {
        return {database(), *m_entries, *m_sets,
                [this]() -> std::optional<RoutingEditorPlace> { return RoutingEditorPlace{window, width, pages}; }};
    }
    // Extra arguments go between the services and the texts in the page's constructor. The stacked
    // widget owns the page, so the returned pointer lives as long as the window unless the page is
    // deleted earlier.
    template <typename Page, typename... Args>
    Page* show(const settings::AppLocalizations& texts, Args&&... args) {
        auto* page = ui::makeChild<Page>(&window, services(), std::forward<Args>(args)..., texts);
        window.addWidget(page);
        window.setCurrentWidget(page);
        return page;
    }
    // Waits because the editor may open only after further events have run. If the wait gives up,
    // the result is whatever the last lookup found: null, or a dialog that is still hidden.
    QDialog* editorDialog() {
        QDialog* dialog = nullptr;
        processEventsUntil([&] {
            dialog = window.findChild<QDialog*>(QStringLiteral("editorDialog"));
            return dialog && dialog->isVisible();
        });
        return dialog;
    }
    // The named button must exist under the given widget, since the lookup result goes straight to
    // the click.
    static void click(QWidget* in, const char* name) {
        QTest::mouseClick(in->findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
    }
    // Reads the texts from the view's own model rather than from the page's state, so it tells
    // what the list shows at that moment, which can lag behind the state.
    static QStringList chipTexts(const SetChipList& chips) {
        QStringList texts;
        for (int row = 0; row < chips.model()->rowCount(); ++row) texts << chips.model()->index(row, 0).data().toString();
        return texts;
    }

    const settings::AppLocalizations zh{settings::Language::zh};
    const settings::AppLocalizations en{settings::Language::en};
    // Order matters here: the host is built from the window, so it comes after it. Destruction
    // runs in reverse, so the host goes first and the width model outlives the pages inside the
    // window.
    ui::WindowWidthModel width;
    QStackedWidget window;
    ui::StackedEditorPageHost pages{window};
};

TEST_F(SetPagesTest, DomainPageShowsLargeRowsAndSelectsTheFirstSmallSet) {
    auto* page = show<DomainSetsPage>(zh);
    // The rows arrive after loading, so the three seeded large sets also serve as the sign that
    // the page is ready.
    ASSERT_TRUE(processEventsUntil([&] { return page->largeRows().size() == 3; }));
    LargeSetRow* blacklist = page->largeRows().front();
    EXPECT_EQ(blacklist->title(), QStringLiteral("黑名单代理 ↔ 黑名单直连"));
    EXPECT_EQ(blacklist->includeLine(), QStringLiteral("包含：GFW, 自定义代理"));
    EXPECT_EQ(blacklist->excludeLine(), QStringLiteral("排除：自定义直连"));
    EXPECT_FALSE(blacklist->deleteButton()->isEnabled()) << "a built-in set cannot be deleted";
    EXPECT_EQ(chipTexts(*page->smallChips()).front(), QStringLiteral("自定义直连"));
    // No chip has been clicked: the editor is there because the page selects the first small set
    // by itself.
    ASSERT_NE(page->entryEditor(), nullptr);
    EXPECT_TRUE(page->entryEditor()->isVisible());
    // The set page's editor has no header: its add button follows the entries.
    EXPECT_EQ(page->entryEditor()->findChild<QLabel*>(), nullptr);
}

TEST_F(SetPagesTest, NewSmallDomainSetNeedsANameAndKeepsTheCodeLeftInItsField) {
    auto* page = show<DomainSetsPage>(en);
    ASSERT_TRUE(processEventsUntil([&] { return !page->model().state().domainSets.small.isEmpty(); }));
    // The later check is relative to this count, so it does not depend on how many small sets are
    // seeded.
    const qsizetype before = page->model().state().domainSets.small.size();
    QTest::mouseClick(page->addSmallButton(), Qt::LeftButton);
    QDialog* dialog = editorDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Create Small Domain Set"));
    auto* name = dialog->findChild<SetNameField*>();
    click(dialog, "editorSave");
    EXPECT_TRUE(dialog->isVisible()) << "an empty name keeps the editor open";
    EXPECT_EQ(name->error()->text(), QStringLiteral("Name cannot be empty"));

    name->setText(QStringLiteral("games"));
    // The code is typed but its add button is never pressed. Saving must still take it over, which
    // the single stored code below confirms.
    dialog->findChildren<NameListField*>().front()->field()->setText(QStringLiteral("category-games"));
    click(dialog, "editorSave");
    // The view follows the page's state through its stream: wait for what it shows.
    ASSERT_TRUE(processEventsUntil([&] { return chipTexts(*page->smallChips()).size() == before + 1; }));
    EXPECT_EQ(chipTexts(*page->smallChips()).back(), QStringLiteral("games"));
    // Loading through m_sets instead of reading the page's state proves that the set was stored.
    const DomainSetLists stored = engine::testing::runTask(m_sets->loadDomainSets());
    const db::AtomicDomainSet& saved = stored.small.back();
    EXPECT_EQ(saved.name, QStringLiteral("games"));
    ASSERT_TRUE(saved.geositeConfig);
    EXPECT_EQ(saved.geositeConfig->codes_size(), 1);
    // The test never touches this option in the dialog, so true is what a new set starts with.
    EXPECT_TRUE(saved.useBloomFilter);
}

TEST_F(SetPagesTest, ABuiltInSmallSetOpensWithoutSaveAndATakenNameIsRefused) {
    auto* page = show<IpSetsPage>(en);
    ASSERT_TRUE(processEventsUntil([&] { return !page->model().state().ipSets.small.isEmpty(); }));
    // Emitting the signal stands in for choosing Edit in the chip's context menu; row 0 is a
    // built-in set.
    emit page->smallChips()->editRequested(0);
    QDialog* dialog = editorDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QPushButton*>(QStringLiteral("editorSave")), nullptr);
    click(dialog, "editorCancel");
    // The dialog is looked up by object name, so the old one has to be gone before the next editor
    // opens, or editorDialog() could return the wrong one.
    ASSERT_TRUE(processEventsUntil([&] { return !window.findChild<QDialog*>(QStringLiteral("editorDialog")); }));

    const IpSetLists before = page->model().state().ipSets;
    QTest::mouseClick(page->addLargeButton(), Qt::LeftButton);
    dialog = editorDialog();
    ASSERT_NE(dialog, nullptr);
    // Names are unique across small and large sets of a kind, so a large set cannot take the name
    // of a small one.
    dialog->findChild<SetNameField*>()->setText(QStringLiteral("GFW"));  // a small IP set has it
    click(dialog, "editorSave");
    ASSERT_TRUE(processEventsUntil([&] { return shown().contains(QStringLiteral("Set name cannot be duplicated")); }));
    // The refused save must leave both the page's state and the stored lists equal to the earlier
    // snapshot.
    EXPECT_EQ(page->model().state().ipSets, before);
    EXPECT_EQ(engine::testing::runTask(m_sets->loadIpSets()), before);
}

TEST_F(SetPagesTest, AUserLargeSetOpensOnATapAndItsDeleteButtonRemovesIt) {
    auto* page = show<IpSetsPage>(en);
    ASSERT_TRUE(processEventsUntil([&] { return page->largeRows().size() == 3; }));
    x::GreatIPSetConfig config;
    config.set_name("office");
    config.add_innames("CN");
    // Saving through the model skips the dialog. The task's success does not mean the view has
    // caught up, hence the separate wait for the fourth row.
    ASSERT_TRUE(engine::testing::runTask(page->model().saveLargeIpSet(std::nullopt, config)));
    ASSERT_TRUE(processEventsUntil([&] { return page->largeRows().size() == 4; }));
    LargeSetRow* office = page->largeRows().back();
    EXPECT_EQ(office->title(), QStringLiteral("office"));
    EXPECT_EQ(office->includeLine(), QStringLiteral("Include: CN"));

    // An explicit point near the row's top-left corner is used because the default would be the
    // centre of the row.
    QTest::mouseClick(office, Qt::LeftButton, {}, QPoint(10, 10));
    QDialog* dialog = editorDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Edit Great IP Set"));
    click(dialog, "editorCancel");
    ASSERT_TRUE(processEventsUntil([&] { return !window.findChild<QDialog*>(QStringLiteral("editorDialog")); }));

    // Cancelling must leave the row alone, as the same pointer is used again. Unlike a built-in
    // set, a user set has its delete button enabled.
    ASSERT_TRUE(office->deleteButton()->isEnabled());
    QTest::mouseClick(office->deleteButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return page->largeRows().size() == 3; }));
    EXPECT_EQ(engine::testing::runTask(m_sets->loadIpSets()).large.size(), 3);
}

TEST_F(SetPagesTest, AppSetsAddWithAUniqueNameAndShowTheirEditor) {
    // Each call takes one answer from the list: the first Work creates the set and the second
    // meets the existing name. A third add click in this test would find the list empty.
    QStringList answers{QStringLiteral("Work"), QStringLiteral("Work")};
    AppSetsPage::AskName ask = [&answers](QWidget&, QString, settings::AppLocalizations)
        -> QCoro::Task<std::optional<QString>> { co_return answers.takeFirst(); };
    auto* page = show<AppSetsPage>(en, ask);
    ASSERT_TRUE(processEventsUntil([&] { return page->model().state().appSets.size() == 2; }));
    EXPECT_EQ(page->addButton()->text(), QStringLiteral("Add App Set"));
    QTest::mouseClick(page->addButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return chipTexts(*page->chips()).size() == 3; }));
    EXPECT_EQ(chipTexts(*page->chips()).back(), QStringLiteral("Work"));
    // Two app sets are seeded, so the new one is at row 2. The signal is emitted directly in place
    // of a click on the chip.
    emit page->chips()->chosen(2);
    ASSERT_TRUE(processEventsUntil([&] {
        return page->model().state().selected == QStringLiteral("Work") && page->entryEditor() &&
               page->entryEditor()->isVisible();
    }));

    QTest::mouseClick(page->addButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return shown().contains(QStringLiteral("Set name cannot be duplicated")); }));
    // The refused second add leaves two seeded sets plus one, in the page's state and in storage
    // alike.
    EXPECT_EQ(page->model().state().appSets.size(), 3);
    EXPECT_EQ(engine::testing::runTask(m_sets->loadAppSets()).size(), 3);
}

TEST_F(SetPagesTest, SetsTabSwitchesPagesAndReloadsThemWhenShownAgain) {
    // The name prompt is an empty function, so this test must not press the add button of the app
    // page.
    auto* tab = ui::makeChild<SetsTab>(&window, services(), AppSetsPage::AskName{}, zh);
    window.addWidget(tab);
    window.setCurrentWidget(tab);
    EXPECT_EQ(tab->shownPage(), tab->domainPage());
    EXPECT_EQ(tab->chips()->chip(QStringLiteral("1"))->text(), QStringLiteral("应用"));
    ASSERT_TRUE(processEventsUntil([&] { return !tab->domainPage()->model().state().domainSets.small.isEmpty(); }));
    // The row is inserted behind the page's back, so it can appear only if the page reads the
    // database again.
    execSql(QStringLiteral("INSERT INTO atomic_domain_sets (name, use_bloom_filter) VALUES ('elsewhere', 0)"));
    // Chip keys follow the order domain 0, app 1, IP 2. Going to the IP page and back makes the
    // domain page be shown again, which is what triggers the reload.
    QTest::mouseClick(tab->chips()->chip(QStringLiteral("2")), Qt::LeftButton);
    EXPECT_EQ(tab->shownPage(), tab->ipPage());
    QTest::mouseClick(tab->chips()->chip(QStringLiteral("0")), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] {
        return chipTexts(*tab->domainPage()->smallChips()).contains(QStringLiteral("elsewhere"));
    }));
}

TEST_F(SetPagesTest, RoutingPagesHostTheRealEditorsAndTheSetTabAndRetextThem) {
    RoutingPages routing = routingPages(RoutingPageServices{
        database(), stack().coreController(), stack().messages, stack().settings(),
        [this]() -> std::optional<RoutingEditorPlace> { return RoutingEditorPlace{window, width, pages}; }});
    // This page is not put into the fixture's window: the unique_ptr owns it and destroys it at
    // the end of the test.
    std::unique_ptr<ui::Page> page = routing.page(en);
    auto* routingPage = qobject_cast<RoutingPage*>(page.get());
    ASSERT_NE(routingPage, nullptr);
    page->resize(800, 600);
    page->show();
    QWidget* body = routingPage->shownBody();
    EXPECT_EQ(body->findChildren<DomainListEditor*>().size(), 1);
    EXPECT_EQ(body->findChildren<AppListEditor*>().size(), 1);
    EXPECT_EQ(body->findChildren<IpListEditor*>().size(), 1);
    // The tab is searched from the whole page, while the three editors were searched only in the
    // body being shown.
    auto* tab = page->findChild<SetsTab*>();
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->chips()->chip(QStringLiteral("0"))->text(), QStringLiteral("Domain"));
    // Retranslation must change the existing widgets in place, since the same tab pointer is read
    // before and after it.
    page->retranslate(zh);
    EXPECT_EQ(tab->chips()->chip(QStringLiteral("0"))->text(), QStringLiteral("域名"));
    EXPECT_EQ(tab->appPage()->addButton()->text(), QStringLiteral("添加应用集合"));
}

// The code and attribute fields of the small-set dialogs share this wiring.
TEST(SetDialogPartsTest, ATextListAddsTheFieldsTextClearsItAndDeletesOnlyARowItHas) {
    const settings::AppLocalizations texts(settings::Language::en);
    NameListField field(QStringLiteral("GeoSite Codes"), NameListField::Adder::textField, QStringLiteral("Code"), texts);
    QStringList list{QStringLiteral("cn")};
    int changes = 0;
    // The wiring edits the caller's list in place and calls back afterwards, so the list and the
    // counter must outlive the field's signals.
    editTextList(field, list, [&changes] { ++changes; });

    field.field()->setText(QStringLiteral("   "));
    emit field.addClicked();
    EXPECT_EQ(list, QStringList{QStringLiteral("cn")}) << "blank text adds nothing";
    EXPECT_EQ(field.field()->text(), QStringLiteral("   "));
    field.field()->setText(QStringLiteral("us"));
    emit field.addClicked();
    EXPECT_EQ(list, (QStringList{QStringLiteral("cn"), QStringLiteral("us")}));
    EXPECT_TRUE(field.field()->text().isEmpty());
    // Rows count from 0: row 5 of a two-entry list is ignored, then row 0 removes cn and leaves
    // us.
    emit field.deleteRequested(5);
    emit field.deleteRequested(0);
    EXPECT_EQ(list, QStringList{QStringLiteral("us")});
    // Four signals were emitted and four calls are expected, so the blank add and the missing row
    // are counted although they leave the list as it was.
    EXPECT_EQ(changes, 4);
}

TEST(GreatDomainSetDialogTest, ChoosingUnderOneListMovesTheNameFromTheOther) {
    x::GreatDomainSetConfig config;
    config.set_name("mine");
    config.add_innames("GFW");
    GreatDomainSetDialog dialog(config, {}, settings::AppLocalizations(settings::Language::en));
    // GFW starts as an included name. Choosing it under the excluded names takes the lists from 1
    // and 0 entries to 0 and 1, and the second choice reverses that, so a name is never in both.
    emit dialog.excludeField()->chosen(QStringLiteral("GFW"));
    EXPECT_EQ(dialog.edited().innames_size(), 0);
    ASSERT_EQ(dialog.edited().exnames_size(), 1);
    emit dialog.includeField()->chosen(QStringLiteral("GFW"));
    EXPECT_EQ(dialog.edited().exnames_size(), 0);
    EXPECT_EQ(dialog.edited().innames_size(), 1);

    // The opposite name is optional: clearing it still gives a result, with an empty string in
    // that field.
    dialog.oppositeField()->setText(QString());
    const auto result = dialog.result();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->name(), "mine");
    EXPECT_EQ(result->oppositename(), "");
}

} // namespace
} // namespace routing
