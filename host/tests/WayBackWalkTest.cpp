#include "ProgramEditors.h"
#include "ProgramWindow.h"

#include "AppRoot.h"
#include "Navigator.h"
#include "SettingItem.h"
#include "SettingTile.h"
#include "SettingsDetailPage.h"
#include "SettingsEntryList.h"
#include "SettingsPaneStack.h"
#include "WindowButtons.h"

#include "TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QDialog>
#include <QMenu>

#include <gtest/gtest.h>

namespace host {
namespace {

using namespace std::chrono_literals;

struct WayBackCase {
    const char* name;
    QSize window;
    settings::Language language;
};

// The page a user sees: inside the wide settings, the top page of its right pane.
QWidget* shownPage(shell::AppRoot& root) {
    ui::Page* page = root.navigator().currentPage();
    if (auto* detail = qobject_cast<shell::SettingsDetailPage*>(page)) return detail->shownPage();
    return page;
}

// How far above the navigation's own places the user is: pages on pages, covering ones, and
// those of the wide settings' right pane.
int depthOf(shell::AppRoot& root) {
    shell::Navigator& navigator = root.navigator();
    int depth = navigator.depth(navigator.currentBranch()) + navigator.coveringDepth();
    if (auto* detail = qobject_cast<shell::SettingsDetailPage*>(navigator.currentPage()); detail && detail->pane())
        depth += detail->pane()->depth();
    return depth;
}

QString describe(const QWidget* page) {
    return page ? QString::fromLatin1(page->metaObject()->className()) + QLatin1Char(' ') + page->objectName()
                : QStringLiteral("nothing");
}

bool windowButtonsReachable(shell::AppRoot& root) {
    const QRect window = root.rect();
    for (auto* buttons : root.findChildren<shell::WindowButtons*>()) {
        auto* close = buttons->findChild<QAbstractButton*>(QStringLiteral("closeButton"));
        if (!buttons->isVisible() || !close || !close->isVisible()) continue;
        if (window.contains(QRect(close->mapTo(&root, QPoint(0, 0)), close->size()))) return true;
    }
    return false;
}

QAbstractButton* visibleBack(QWidget& page) {
    for (auto* button : page.findChildren<QAbstractButton*>(QStringLiteral("backButton")))
        if (button->isVisible()) return button;
    return nullptr;
}

bool dialogOrMenuOpen() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && (qobject_cast<QDialog*>(top) || qobject_cast<QMenu*>(top))) return true;
    return false;
}

// The tiles of a page, each of which may open a page above it.
QList<shell::SettingTile*> pageTiles(QWidget& page) {
    QList<shell::SettingTile*> tiles;
    for (auto* tile : page.findChildren<shell::SettingTile*>())
        if (tile->isVisible()) tiles << tile;
    return tiles;
}

class WayBackWalk : public ::testing::TestWithParam<WayBackCase> {
protected:
    void settle() { engine::testing::processEventsFor(150ms); }

    void checkWindowButtons(const QString& where) {
        if (!windowButtonsReachable(m_program.root()))
            m_faults << where + QStringLiteral(": the window's minimise, maximise and close buttons are hidden");
    }

    // Opens each tile of the shown page; a page that opens above it must show a back arrow that
    // returns to it, and the window buttons.
    void walkTiles(const QString& where, int level) {
        shell::AppRoot& root = m_program.root();
        QWidget* page = shownPage(root);
        if (!page || level > 3) return;
        const int depth = depthOf(root);
        const qsizetype count = pageTiles(*page).size();
        for (qsizetype at = 0; at < count; ++at) {
            const QList<shell::SettingTile*> tiles = pageTiles(*page);
            if (at >= tiles.size()) break;
            const QString step = where + QStringLiteral(" > ") + tiles[at]->title();
            // Opened from the keyboard, so that going back shows where the keyboard lands.
            tiles[at]->setFocus(Qt::TabFocusReason);
            tiles[at]->click();
            settle();
            if (dialogOrMenuOpen()) {
                closeShownEditors(m_program);
                settle();
                continue;
            }
            QWidget* opened = shownPage(root);
            if (opened == page || depthOf(root) <= depth) continue;
            checkWindowButtons(step);
            QAbstractButton* back = opened ? visibleBack(*opened) : nullptr;
            if (!back) {
                m_faults << step + QStringLiteral(": ") + describe(opened) + QStringLiteral(" shows no back arrow");
                // Leave it the way the navigation offers, so the walk goes on from the page.
                root.navigator().go(m_location);
                settle();
                if (shownPage(root) != page) return;
                continue;
            }
            walkTiles(step, level + 1);
            if (shownPage(root) != opened) return;
            // Escape goes back as the arrow does, from wherever the focus is on the page.
            QWidget* focused = QApplication::focusWidget();
            QTest::keyClick(focused && opened->isAncestorOf(focused) ? focused : opened, Qt::Key_Escape);
            settle();
            if (shownPage(root) == opened) {
                m_faults << step + QStringLiteral(": Escape does not go back");
                back->click();
                settle();
            }
            if (shownPage(root) != page)
                m_faults << step + QStringLiteral(": back leads to ") + describe(shownPage(root)) +
                                QStringLiteral(", not to ") + describe(page);
            if (shownPage(root) != page) return;
            if (tiles[at]->isVisible() && QApplication::focusWidget() != tiles[at])
                m_faults << step + QStringLiteral(": going back leaves the keyboard on ") +
                                describe(QApplication::focusWidget()) + QStringLiteral(", not on the entry that opened it");
            reselectEntry(step, *page, *tiles[at]);
        }
    }

    // In the wide settings the entry already chosen, clicked again, goes back to its first page.
    void reselectEntry(const QString& step, QWidget& page, shell::SettingTile& tile) {
        shell::AppRoot& root = m_program.root();
        auto* detail = qobject_cast<shell::SettingsDetailPage*>(root.navigator().currentPage());
        if (!detail || !detail->pane() || detail->pane()->depth() != 1) return;
        tile.click();
        settle();
        if (shownPage(root) == &page || dialogOrMenuOpen()) return;
        detail->entries().tile(detail->selectedItem())->click();
        settle();
        if (detail->pane()->depth() != 1)
            m_faults << step + QStringLiteral(": choosing the entry again does not go back to its first page");
        while (detail->pane()->depth() > 1) detail->pane()->pop();
        settle();
    }

    ProgramWindow m_program;
    QString m_location;
    QStringList m_faults;
};

// From every place of the navigation, every page a tile opens shows the way back to where it
// was opened from, and the window buttons stay in the window.
TEST_P(WayBackWalk, EveryPageLeadsBackAndKeepsTheWindowButtons) {
    ASSERT_TRUE(m_program.isRunning());
    m_program.chooseLanguage(GetParam().language);
    m_program.resize(GetParam().window);
    m_program.root().window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_program.root().window()));
    QStringList locations{"/node", "/log", "/route", "/server", "/setting"};
    for (shell::SettingItem item : shell::kSettingItems) locations << shell::settingLocationOf(item);
    for (const QString& location : locations) {
        m_location = location;
        ASSERT_TRUE(m_program.root().navigator().go(location)) << location.toStdString();
        settle();
        checkWindowButtons(location);
        if (depthOf(m_program.root()) > 1 && m_program.root().navigator().coveringDepth() > 0 &&
            !visibleBack(*shownPage(m_program.root())))
            m_faults << location + QStringLiteral(" shows no back arrow");
        walkTiles(location, 0);
    }
    EXPECT_TRUE(m_faults.isEmpty()) << m_faults.join(QStringLiteral("\n")).toStdString();
}

// Every editor and form page that covers the window leaves the window buttons reachable.
TEST_P(WayBackWalk, EditorPagesKeepTheWindowButtons) {
    ASSERT_TRUE(m_program.isRunning());
    m_program.chooseLanguage(GetParam().language);
    m_program.resize(GetParam().window);
    seedEditorRecords(m_program);
    for (const EditorOpener& opener : programEditorOpeners()) {
        opener.open(m_program);
        settle();
        QWidget* box = shownEditor(m_program, opener.isPage);
        if (box && box->window() == m_program.root().window()) checkWindowButtons(opener.name);
        closeShownEditors(m_program);
        settle();
    }
    EXPECT_TRUE(m_faults.isEmpty()) << m_faults.join(QStringLiteral("\n")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Walk, WayBackWalk,
                         ::testing::Values(WayBackCase{"default_en", {800, 600}, settings::Language::en},
                                           WayBackCase{"default_zh", {800, 600}, settings::Language::zh},
                                           WayBackCase{"narrow_en", {500, 800}, settings::Language::en},
                                           WayBackCase{"narrow_zh", {500, 800}, settings::Language::zh}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace host
