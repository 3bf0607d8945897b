#include "RootFixture.h"

#include "HomeShell.h"
#include "NavigationEntries.h"
#include "Page.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <vector>

namespace shell {
namespace {

// What a step leaves on screen.
struct Shown {
    QString location;
    int covering;     // pages above the home shell
    int branchDepth;  // pages on the settings branch's own stack
};

struct Step {
    enum class Action { go, push, resize, back } action;
    QString location;
    int width = 0;
    Shown shown;
};

struct Scenario {
    const char* name;
    int width;
    std::vector<Step> steps;
};

using A = Step::Action;
constexpr int kSettings = 4;

class SettingsRoutesTest : public testing::RootFixture {
protected:
    void SetUp() override { prepare(); }

    QToolButton* backButton() {
        ui::Page* page = root->navigator().currentPage();
        return page ? page->findChild<QToolButton*>("backButton") : nullptr;
    }

    void run(const Step& step) {
        Navigator& navigator = root->navigator();
        switch (step.action) {
        case A::go: ASSERT_TRUE(navigator.go(step.location)); break;
        case A::push: ASSERT_TRUE(navigator.push(step.location)); break;
        case A::resize: resizeTo(step.width); break;
        case A::back: {
            QToolButton* back = backButton();
            ASSERT_NE(back, nullptr);
            ASSERT_TRUE(back->isVisible());
            QTest::mouseClick(back, Qt::LeftButton);
            break;
        }
        }
        engine::testing::drainEvents();
    }

    void expectShown(const Shown& shown) {
        Navigator& navigator = root->navigator();
        EXPECT_EQ(navigator.location(), shown.location);
        EXPECT_EQ(navigator.coveringDepth(), shown.covering);
        EXPECT_EQ(navigator.depth(kSettings), shown.branchDepth);
        EXPECT_EQ(navigator.currentBranch(), kSettings);
        ui::Page* page = navigator.currentPage();
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->isVisible());
        if (shown.covering > 0) {
            // Above the home shell, navigation included, with its own way back.
            EXPECT_EQ(root->windowContent(), page);
            // Under the window buttons only.
            EXPECT_EQ(page->width(), root->width());
            EXPECT_EQ(page->mapTo(root.get(), QPoint(0, page->height())).y(), root->height());
            EXPECT_FALSE(root->homeShell().isVisible());
            ASSERT_NE(backButton(), nullptr);
            EXPECT_TRUE(backButton()->isVisible());
            EXPECT_EQ(backButton()->toolTip(), "Back");
        } else {
            EXPECT_EQ(root->windowContent(), &root->homeShell());
            EXPECT_TRUE(root->homeShell().isVisible());
            EXPECT_EQ(root->homeShell().size(), root->size());
            EXPECT_EQ(backButton(), nullptr);
            NavigationEntries* entries = root->homeShell().currentEntries();
            ASSERT_NE(entries, nullptr);
            EXPECT_TRUE(entries->isVisible());
            EXPECT_TRUE(entries->entry(kSettings)->isChecked());
        }
    }
};

TEST_F(SettingsRoutesTest, NarrowSettingsPagesCoverTheWindowOverTheListAndSurviveTableSwitches) {
    const Scenario scenarios[] = {
        {"opened directly when narrow",
         500,
         {{A::go, "/setting/account", 0, {"/setting/account", 1, 1}},
          {A::back, {}, 0, {"/setting", 0, 1}}}},
        {"pushed over the list",
         500,
         {{A::go, "/setting", 0, {"/setting", 0, 1}},
          {A::push, "/setting/general", 0, {"/setting/general", 1, 1}},
          {A::back, {}, 0, {"/setting", 0, 1}}}},
        {"nested page over its parent",
         500,
         {{A::go, "/setting/advanced/system-proxy", 0, {"/setting/advanced/system-proxy", 2, 1}},
          {A::back, {}, 0, {"/setting/advanced", 1, 1}},
          {A::back, {}, 0, {"/setting", 0, 1}}}},
        {"narrower while covered, then back",
         500,
         {{A::go, "/setting/privacy", 0, {"/setting/privacy", 1, 1}},
          {A::resize, {}, 400, {"/setting/privacy", 1, 1}},
          {A::back, {}, 0, {"/setting", 0, 1}}}},
        {"narrow to wide at a covering page",
         500,
         {{A::go, "/setting", 0, {"/setting", 0, 1}},
          {A::push, "/setting/general", 0, {"/setting/general", 1, 1}},
          {A::resize, {}, 1000, {"/setting/general", 0, 1}}}},
        {"narrow to wide at the list",
         500,
         {{A::go, "/setting", 0, {"/setting", 0, 1}}, {A::resize, {}, 1000, {"/setting/account", 0, 1}}}},
        {"wide to narrow at a detail page",
         1000,
         {{A::go, "/setting/general", 0, {"/setting/general", 0, 1}},
          {A::resize, {}, 500, {"/setting/general", 1, 1}},
          {A::back, {}, 0, {"/setting", 0, 1}},
          {A::resize, {}, 1000, {"/setting/account", 0, 1}}}},
        {"wide settings to narrow",
         1000,
         {{A::go, "/setting", 0, {"/setting/account", 0, 1}},
          {A::resize, {}, 500, {"/setting/account", 1, 1}},
          {A::go, "/setting/general", 0, {"/setting/general", 1, 1}},
          {A::back, {}, 0, {"/setting", 0, 1}}}},
    };
    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        showRoot(scenario.width);
        for (const Step& step : scenario.steps) {
            SCOPED_TRACE(::testing::Message() << "step to " << step.shown.location.toStdString());
            run(step);
            expectShown(step.shown);
        }
    }
}

TEST_F(SettingsRoutesTest, AnotherBranchClosesTheCoveringPagesAndSettingsReopensOnTheList) {
    showRoot(500);
    Navigator& navigator = root->navigator();
    ASSERT_TRUE(navigator.go("/setting/general"));
    EXPECT_FALSE(navigator.push("/setting"));  // no branch page above a covering one
    ASSERT_TRUE(navigator.go("/node"));
    EXPECT_EQ(navigator.coveringDepth(), 0);
    EXPECT_EQ(root->windowContent(), &root->homeShell());
    EXPECT_EQ(navigator.currentBranch(), 0);
    QTest::mouseClick(root->homeShell().currentEntries()->entry(kSettings), Qt::LeftButton);
    expectShown({"/setting", 0, 1});
}

TEST_F(SettingsRoutesTest, ACoveringPageFollowsTheLanguage) {
    showRoot(500);
    ASSERT_TRUE(root->navigator().go("/setting/account"));
    language->chooseLanguage(settings::Language::zh);
    engine::testing::drainEvents();
    ASSERT_NE(backButton(), nullptr);
    EXPECT_EQ(backButton()->toolTip(), "返回");
    EXPECT_EQ(root->navigator().currentPage()->findChild<QLabel*>("branchTitle")->text(), "设置");
}

} // namespace
} // namespace shell
