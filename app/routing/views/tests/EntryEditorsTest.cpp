/*
 * Runs the domain, app and IP list editors on the fixture's database. Entries come in through the
 * entry operations, plain SQL or the add dialogs, and the tests watch them arrive as rows in the
 * editors' models. Loading and storing finish later than the call that starts them, so a test
 * first waits for a row count and only then reads texts or positions; where nothing may change, it
 * checks that the count holds for a while. Type labels are rows too: four among domains, three
 * among grouped apps and none among IP ranges.
 */
#include "AddAppDialog.h"
#include "AddEntryDialog.h"
#include "AppLineList.h"
#include "AppListEditor.h"
#include "DomainListEditor.h"
#include "IpListEditor.h"
#include "EntryChipList.h"

#include "RoutingStackFixture.h"

#include "BuiltInNames.h"
#include "TableOps.h"
#include "TestSupport.h"
#include "RunTask.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QCoroTask>
#include <QTest>

#include <memory>
#include <utility>
#include <vector>

namespace routing {
namespace {

using engine::testing::processEventsUntil;

// Opens domain editors on one set and reads their chips by model row. The four type labels stay
// even when their groups are empty, so a set of n entries gives n + 4 rows.
class EntryEditorsTest : public testing::RoutingStackFixture {
protected:
    // The editor is returned before its entries are known to be loaded, so callers wait on
    // chipCount before reading rows. It is sized and shown because the clicks need laid-out chips.
    std::unique_ptr<DomainListEditor> open() {
        auto editor = std::make_unique<DomainListEditor>(database(), *m_entries, set, EntryEditorOptions{true, false},
                                                         settings::AppLocalizations(settings::Language::en));
        editor->resize(600, 400);
        editor->show();
        return editor;
    }
    static int chipCount(const DomainListEditor& editor) { return editor.chips()->model()->rowCount(); }
    static QString chipText(const DomainListEditor& editor, int row) {
        return editor.chips()->model()->index(row, 0).data().toString();
    }
    // An item view takes mouse input on its viewport, so the event goes there and not to the view.
    // The row must be laid out and scrolled into sight, since the point comes from its visual
    // rectangle.
    static void doubleClick(DomainListEditor& editor, int row) {
        const QPoint at = editor.chips()->visualRect(editor.chips()->model()->index(row, 0)).center();
        QTest::mouseDClick(editor.chips()->viewport(), Qt::LeftButton, {}, at);
    }

    // Writes, raw SQL and editors all use this one name; with different names the editors would
    // show their labels and no entries.
    const QString set = QString::fromUtf8(core::names::kCustomProxySet);
};

// The three editors share their header: the kind label only when labelled, the add button in it
// unless the add goes inline.
TEST_F(EntryEditorsTest, EachEditorsHeaderFollowsItsOptions) {
    const settings::AppLocalizations en(settings::Language::en);
    // The first option asks for the kind label and the second for the inline add, so headerAdd is
    // expected to be the opposite of the second.
    struct Case {
        EntryEditorOptions options;
        bool label;
        bool headerAdd;
    };
    for (const Case& c : {Case{{true, false}, true, true}, Case{{false, false}, false, true},
                          Case{{false, true}, false, false}}) {
        // Held as plain widgets so that one loop can check the three kinds; the string beside each
        // is the label text expected.
        std::vector<std::pair<std::unique_ptr<QWidget>, QString>> editors;
        editors.emplace_back(std::make_unique<DomainListEditor>(database(), *m_entries, set, c.options, en), "Domain");
        editors.emplace_back(std::make_unique<AppListEditor>(database(), *m_entries, set, c.options, en), "App");
        editors.emplace_back(std::make_unique<IpListEditor>(database(), *m_entries, set, c.options, en), "IP");
        for (const auto& [editor, kind] : editors) {
            // A child of a hidden window counts as not visible, so without this the inline case
            // would pass whatever the button did.
            editor->show();
            QLabel* label = nullptr;
            // The kind label is told apart by a dynamic property. On other labels the property is
            // unset and reads as false.
            for (QLabel* found : editor->findChildren<QLabel*>())
                if (found->property("kindChip").toBool()) label = found;
            EXPECT_EQ(label != nullptr, c.label) << kind.toStdString();
            if (label) {
                EXPECT_EQ(label->text(), kind);
            }
            auto* add = editor->findChild<QPushButton*>(QStringLiteral("entryAdd"));
            // The header button must exist even with the inline add; only its visibility follows
            // the option.
            ASSERT_NE(add, nullptr);
            EXPECT_EQ(add->isVisible(), c.headerAdd) << kind.toStdString();
        }
    }
}

TEST_F(EntryEditorsTest, GroupsByTypeAndDoubleClickDeletesAnEntryButNotALabel) {
    using x::common::geo::Domain;
    // Each add runs to its end before the next begins. The exact entry goes in first so that
    // stored order and group order differ.
    ASSERT_TRUE(engine::testing::runTask(m_entries->addDomain(set, Domain::Full, QStringLiteral("exact.example"))).stored);
    ASSERT_TRUE(engine::testing::runTask(m_entries->addDomain(set, Domain::Plain, QStringLiteral("keyword"))).stored);
    auto editor = open();
    ASSERT_TRUE(processEventsUntil([&] { return chipCount(*editor) == 6; }));
    // The keyword was stored last but shows first, because groups follow the type order. Root
    // Domain and Regular Expression have no entries and still keep their labels.
    const QStringList expected{QStringLiteral("Keyword"), QStringLiteral("keyword"), QStringLiteral("Root Domain"),
                               QStringLiteral("Exact"), QStringLiteral("exact.example"),
                               QStringLiteral("Regular Expression")};
    for (int row = 0; row < 6; ++row) EXPECT_EQ(chipText(*editor, row), expected[row]) << row;

    doubleClick(*editor, 0);  // the label chip
    // Watched for a while and not just once, since a deletion would reach the model only through
    // later events.
    EXPECT_TRUE(engine::testing::holdsFor([&] { return chipCount(*editor) == 6; }));

    doubleClick(*editor, 1);
    ASSERT_TRUE(processEventsUntil([&] { return chipCount(*editor) == 5; }));
    // With the keyword gone the next label moves up from row 2 to row 1, while the Keyword label
    // stays at row 0.
    EXPECT_EQ(chipText(*editor, 1), QStringLiteral("Root Domain"));
}

// Each name is "d", six digits and ".com", 11 bytes, which the length byte 0B in the prefix must
// match; another digit width needs another length byte. One recursive statement writes the rows,
// which spares 100,000 separate adds.
TEST_F(EntryEditorsTest, AHundredThousandEntrySetIsOneViewOfChips) {
    // Domain{type: Full, value: "d000001.com"...} in its wire form, written straight to the table.
    execSql(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
        "INSERT INTO geo_domains (geo_domain, domain_set_name) "
        "SELECT CAST(X'0803120B' || ('d' || printf('%06d', i) || '.com') AS BLOB), '%1' FROM n")
               .arg(set));
    auto editor = open();
    // 100,000 entries and the four labels. The wait is longer than elsewhere because of the amount
    // to load.
    ASSERT_TRUE(processEventsUntil([&] { return chipCount(*editor) == 100004; }, std::chrono::seconds(30)));
    // Chips must be painted by the view and not be widgets of their own; one widget per entry
    // would pass this limit at once.
    EXPECT_LT(editor->findChildren<QWidget*>().size(), 200);
    EXPECT_EQ(chipText(*editor, 3), QStringLiteral("d000001.com"));  // after the three leading labels
}

// The first page shows before the rest is read; the rest must still come, down to the last chip.
TEST_F(EntryEditorsTest, EntriesPastTheFirstPageShowWhenScrolledTo) {
    // The name d3000.com expected below holds only while the first page is 1,000 entries, which
    // makes the total 3,000.
    const int total = DomainEntriesModel::kFirstPage * 3;
    // Names are 9 bytes here ("d", four digits, ".com"), as the length byte 09 says, so the total
    // must stay below 10,000. arg() fills the lowest-numbered marker first: the two calls take %1
    // and %2 and leave the %04 of the printf format alone.
    execSql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                           "INSERT INTO geo_domains (geo_domain, domain_set_name) "
                           "SELECT CAST(X'08031209' || ('d' || printf('%04d', i) || '.com') AS BLOB), '%2' FROM n")
                .arg(total)
                .arg(set));
    auto editor = open();
    EntryChipList& chips = *editor->chips();
    ASSERT_TRUE(processEventsUntil([&] { return chipCount(*editor) == total + 4; }));
    // Three labels take rows 0 to 2, so the entries run from row 3 to row total + 2, which is 3002
    // of 3004 rows.
    const QModelIndex last = chips.model()->index(total + 2, 0);  // the Regex label follows it
    ASSERT_EQ(last.data().toString(), QStringLiteral("d3000.com"));
    // The scroll is repeated on each try because the layout may still be growing; a single scroll
    // could stop short of the last chip.
    ASSERT_TRUE(processEventsUntil([&] {
        chips.scrollTo(last);
        return chips.visualRect(last).intersects(chips.viewport()->rect());
    }));
    // Going from the chip's centre back to its index checks that hit testing agrees with the
    // layout this far down.
    EXPECT_EQ(chips.indexAt(chips.visualRect(last).center()), last);
}

TEST_F(EntryEditorsTest, IpEditorShowsRangesInRowOrderAndDoubleClickDeletes) {
    x::common::geo::CIDR v4;
    // The length is given because the address contains zero bytes; built from the literal alone,
    // the string would end after the first byte.
    v4.set_ip(std::string("\x0a\x00\x00\x00", 4));
    v4.set_prefix(24);
    x::common::geo::CIDR v6;
    // Sixteen bytes with only the last one set are the IPv6 address ::1.
    std::string loopback(16, '\0');
    loopback[15] = '\x01';
    v6.set_ip(loopback);
    v6.set_prefix(128);
    ASSERT_TRUE(engine::testing::runTask(m_entries->addCidrs(set, {v4, v6})));
    IpListEditor editor(database(), *m_entries, set, EntryEditorOptions{true, false}, settings::AppLocalizations(settings::Language::en));
    editor.resize(600, 300);
    editor.show();
    const auto count = [&] { return editor.chips()->model()->rowCount(); };
    const auto text = [&](int row) { return editor.chips()->model()->index(row, 0).data().toString(); };
    // Ranges are not grouped, so two entries are exactly two rows and row 0 is the first one
    // stored.
    ASSERT_TRUE(processEventsUntil([&] { return count() == 2; }));
    EXPECT_EQ(text(0), QStringLiteral("10.0.0.0/24"));

    const QPoint at = editor.chips()->visualRect(editor.chips()->model()->index(0, 0)).center();
    QTest::mouseDClick(editor.chips()->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(processEventsUntil([&] { return count() == 1; }));
    // A count of one does not say which range went; this shows that the clicked one did.
    EXPECT_NE(text(0), QStringLiteral("10.0.0.0/24"));
}

// The add dialog the editor opened over itself, once it shows.
template <typename Dialog>
Dialog* openedDialog(QWidget& editor) {
    Dialog* dialog = nullptr;
    // On success the dialog is visible. If none is found in time the pointer is null, so callers
    // check it before use. A dialog closed earlier is hidden and does not end the wait.
    processEventsUntil([&] {
        // Searched from the top-level window, so the dialog is found whether its parent is the
        // editor or that window.
        dialog = editor.window()->findChild<Dialog*>();
        return dialog && dialog->isVisible();
    });
    return dialog;
}

TEST_F(EntryEditorsTest, AddButtonsStoreWhatTheirDialogsCloseWith) {
    auto domains = open();
    // The labels alone: the empty set has been loaded before the dialog is opened.
    ASSERT_TRUE(processEventsUntil([&] { return chipCount(*domains) == 4; }));
    QTest::mouseClick(domains->addButton(), Qt::LeftButton);
    auto* domainDialog = openedDialog<AddEntryDialog>(*domains);
    ASSERT_NE(domainDialog, nullptr);
    domainDialog->domainField()->setText(QStringLiteral("example.org"));
    QTest::mouseClick(domainDialog->findChild<QPushButton*>(QStringLiteral("entryDialogAdd")), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return chipCount(*domains) == 5; }));
    // The dialog's type was left on its first choice, Keyword, so the entry lands directly below
    // that label.
    EXPECT_EQ(chipText(*domains, 1), QStringLiteral("example.org"));

    IpListEditor ranges(database(), *m_entries, set, EntryEditorOptions{true, false},
                        settings::AppLocalizations(settings::Language::en));
    ranges.show();
    QTest::mouseClick(ranges.addButton(), Qt::LeftButton);
    auto* ipDialog = openedDialog<AddEntryDialog>(ranges);
    ASSERT_NE(ipDialog, nullptr);
    ipDialog->ipField()->setPlainText(QStringLiteral("10.0.0.1\n10.1.0.0/16"));
    QTest::mouseClick(ipDialog->findChild<QPushButton*>(QStringLiteral("entryDialogAdd")), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return ranges.chips()->model()->rowCount() == 2; }));

    // Cancel stores nothing.
    QTest::mouseClick(ranges.addButton(), Qt::LeftButton);
    // Fetched again, because the earlier pointer belongs to the dialog that was closed by its add.
    ipDialog = openedDialog<AddEntryDialog>(ranges);
    ASSERT_NE(ipDialog, nullptr);
    // The range is valid, so only the cancel can explain why nothing is stored.
    ipDialog->ipField()->setPlainText(QStringLiteral("10.2.0.0/16"));
    QTest::mouseClick(ipDialog->findChild<QPushButton*>(QStringLiteral("entryDialogCancel")), Qt::LeftButton);
    EXPECT_TRUE(engine::testing::holdsFor([&] { return ranges.chips()->model()->rowCount() == 2; }));
}

// Adds an opener with a chosen width, because the app editor changes its whole layout between 599
// and 600 pixels.
class AppListEditorTest : public EntryEditorsTest {
protected:
    std::unique_ptr<AppListEditor> openApps(EntryEditorOptions options, int width) {
        auto editor = std::make_unique<AppListEditor>(database(), *m_entries, appSet, options,
                                                      settings::AppLocalizations(settings::Language::en));
        editor->resize(width, 400);
        editor->show();
        return editor;
    }
    const QString appSet = QString::fromUtf8(core::names::kProxyAppSet);
};

TEST_F(AppListEditorTest, WideShowsGroupedChipsAndNarrowALineList) {
    // Stored in the reverse of the group order, so the chips (grouped) and the line list (row
    // order) give different sequences.
    ASSERT_TRUE(engine::testing::runTask(m_entries->addApp(appSet, x::AppId::Exact, QStringLiteral("C:\\a.exe"))));
    ASSERT_TRUE(engine::testing::runTask(m_entries->addApp(appSet, x::AppId::Keyword, QStringLiteral("chrome"))));
    auto editor = openApps({true, false}, 600);
    const auto chipTexts = [&] {
        QStringList texts;
        for (int row = 0; row < editor->chips()->model()->rowCount(); ++row)
            texts << editor->chips()->model()->index(row, 0).data().toString();
        return texts;
    };
    // Three labels and two apps.
    ASSERT_TRUE(processEventsUntil([&] { return chipTexts().size() == 5; }));
    EXPECT_FALSE(editor->isNarrow());
    EXPECT_EQ(chipTexts(), (QStringList{"Keyword", "chrome", "Prefix", "Exact", "C:\\a.exe"}));

    editor->resize(599, 400);
    // No wait here: the resize itself must switch the layout, and the line list must already hold
    // both apps.
    ASSERT_TRUE(editor->isNarrow());
    ASSERT_TRUE(editor->lines()->isVisible());
    const QAbstractItemModel* lines = editor->lines()->model();
    ASSERT_EQ(lines->rowCount(), 2);
    EXPECT_EQ(lines->index(0, 0).data().toString(), QStringLiteral("C:\\a.exe"));  // row order, not grouped
    EXPECT_EQ(lines->index(0, 0).data(AppLineModel::SubtitleRole).toString(), QStringLiteral("Exact"));

    // The delete button is a spot within the line, given in viewport coordinates, so the click
    // goes to the viewport.
    QTest::mouseClick(editor->lines()->viewport(), Qt::LeftButton, {}, editor->lines()->deleteButtonRect(0).center());
    ASSERT_TRUE(processEventsUntil([&] { return lines->rowCount() == 1; }));
    EXPECT_EQ(lines->index(0, 0).data().toString(), QStringLiteral("chrome"));
    // A click on the line elsewhere deletes nothing.
    QTest::mouseClick(editor->lines()->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    // The point clicked, 20 pixels in from the left, lies on the line but off its delete button.
    EXPECT_TRUE(engine::testing::holdsFor([&] { return lines->rowCount() == 1; }));
}

TEST_F(AppListEditorTest, InlineAddOnANarrowWidthIsTheAddAppButtonUnderTheList) {
    auto editor = openApps({true, true}, 500);
    ASSERT_TRUE(editor->isNarrow());
    QPushButton* add = editor->addButton();
    EXPECT_EQ(add->text(), QStringLiteral("Add App"));
    EXPECT_TRUE(add->isVisible());
    QTest::mouseClick(add, Qt::LeftButton);
    auto* dialog = openedDialog<AddAppDialog>(*editor);
    ASSERT_NE(dialog, nullptr);
    dialog->field()->setText(QStringLiteral("Firefox"));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("entryDialogAdd")), Qt::LeftButton);
    // The line list has no labels, so one app is one row.
    ASSERT_TRUE(processEventsUntil([&] { return editor->lines()->model()->rowCount() == 1; }));
    EXPECT_EQ(editor->lines()->model()->index(0, 0).data().toString(), QStringLiteral("Firefox"));

    // Wide, the add button follows the last chip.
    editor->resize(800, 400);
    EXPECT_FALSE(editor->addButton()->isVisible());
    const QAbstractItemModel* chips = editor->chips()->model();
    ASSERT_TRUE(processEventsUntil([&] { return chips->rowCount() == 5; }));  // three labels, Firefox, add
    EXPECT_EQ(chips->index(1, 0).data().toString(), QStringLiteral("Firefox"));
    // The rows are Keyword 0, Firefox 1, Prefix 2, Exact 3 and the add chip 4. The add chip is a
    // row of the model, so it is located like an entry, but a single click works it.
    const QPoint last = editor->chips()->visualRect(chips->index(4, 0)).center();
    QTest::mouseClick(editor->chips()->viewport(), Qt::LeftButton, {}, last);
    EXPECT_NE(openedDialog<AddAppDialog>(*editor), nullptr);
}

} // namespace
} // namespace routing
