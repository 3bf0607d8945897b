/*
 * Checks which view the routing page shows: the simple or the advanced face, within the simple one
 * the wide stack or the narrow view, and below that the side or tab chosen. Plain labels take the
 * place of the hosted views, and their object names record what the page asked for, so a test
 * reads the name to learn what was built. The fixture's settings store carries the chosen face
 * from page to page and its width model decides the layout. Clicks and width changes must take
 * effect at once, as no test waits after them.
 */
#include "RoutingPage.h"
#include "SimpleRoutingView.h"

#include "ChoiceChips.h"
#include "MakeChild.h"
#include "SettingsStore.h"
#include "TestSupport.h"
#include "WindowWidthModel.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace routing {
namespace {

using engine::testing::drainEvents;

// Stand-ins for the hosted views, named by what they edit or show.
RoutingPageViews namedViews() {
    // The name is category, set and label mode: the domain editor of the custom proxy set in the
    // wide stack becomes "0/自定义代理/labelled".
    return {[](RouteCategory category, const QString& set, bool labelled, QWidget* parent) -> QWidget* {
                auto* view = ui::makeChild<QLabel>(parent);
                view->setObjectName(QStringLiteral("%1/%2/%3")
                                        .arg(static_cast<int>(category))
                                        .arg(set)
                                        .arg(labelled ? QStringLiteral("labelled") : QStringLiteral("plain")));
                return view;
            },
            [](AdvancedRoutePageSegment tab, QWidget* parent) -> QWidget* {
                auto* view = ui::makeChild<QLabel>(parent);
                view->setObjectName(QStringLiteral("tab%1").arg(static_cast<int>(tab)));
                return view;
            }};
}

class RoutingPageTest : public ::testing::Test {
protected:
    RoutingPageTest() : settings(std::make_unique<settings::SettingsStore>(dir.path())) {}

    std::unique_ptr<RoutingPage> open(settings::Language language = settings::Language::en) {
        auto page = std::make_unique<RoutingPage>(namedViews(), *settings, width,
                                                  settings::AppLocalizations(language));
        // This size does not choose the layout; the width model does. With the model at 500 the
        // same 800 pixel page shows the narrow view.
        page->resize(800, 600);
        page->show();
        drainEvents();
        return page;
    }
    // Segment chips are keyed by the enumerator's value written as a decimal string, for the
    // simple sides and the advanced tabs alike.
    static void clickSegment(RoutingPage& page, int value) {
        QTest::mouseClick(page.segments()->chip(QString::number(value)), Qt::LeftButton);
    }

    // Declared before the store, which works inside this directory: members are built in order and
    // destroyed in reverse, so the directory outlasts the store.
    QTemporaryDir dir;
    // Shares its name with the namespace. Before a double colon the compiler looks only for
    // namespaces and types, so settings::SettingsStore still finds the class.
    std::unique_ptr<settings::SettingsStore> settings;
    // Holds no width until a test sets one, and the page then takes the wide layout.
    ui::WindowWidthModel width;
};

TEST_F(RoutingPageTest, OpensSimpleUntilSwitchedAndANewPageOpensInTheStoredFace) {
    {
        // The inner scope destroys this page before the store it was given is replaced.
        auto page = open();
        EXPECT_FALSE(page->isAdvanced());
        EXPECT_EQ(page->faceSwitch()->text(), QStringLiteral("Advanced"));
        QTest::mouseClick(page->faceSwitch(), Qt::LeftButton);
        EXPECT_TRUE(page->isAdvanced());
        EXPECT_EQ(page->faceSwitch()->text(), QStringLiteral("Simple"));
        EXPECT_EQ(page->shownBody()->objectName(), QStringLiteral("tab0"));
    }
    // The face must be on disk before a second store reads the same directory.
    ASSERT_TRUE(settings->flush());
    settings = std::make_unique<settings::SettingsStore>(dir.path());  // as after a restart
    EXPECT_TRUE(open()->isAdvanced());
}

TEST_F(RoutingPageTest, NarrowBelowSixHundredAndFollowsWidthChanges) {
    auto page = open();
    EXPECT_EQ(qobject_cast<SimpleRoutingView*>(page->shownBody()), nullptr) << "no width: the wide stack";

    // 600 itself is wide, and 599.5 is still narrow, so the width is compared as a fraction and
    // not rounded up. One page runs through the cases and so changes layout in both directions.
    const struct {
        double width;
        bool narrow;
    } cases[] = {{599, true}, {600, false}, {599.5, true}, {1200, false}};
    for (const auto& c : cases) {
        width.setWidth(c.width);
        EXPECT_EQ(qobject_cast<SimpleRoutingView*>(page->shownBody()) != nullptr, c.narrow) << c.width;
    }
}

TEST_F(RoutingPageTest, WideStackEditsTheChosenSidesSets) {
    width.setWidth(800);
    auto page = open();
    const auto names = [&] {
        QStringList shown;
        // findChildren also returns hidden labels, so the other side's editors must not sit in the
        // shown body. The order expected is domain, app, IP, with the app editor on a set of its
        // own.
        for (const QLabel* editor : page->shownBody()->findChildren<QLabel*>()) shown.append(editor->objectName());
        return shown;
    };
    EXPECT_EQ(names(), (QStringList{QStringLiteral("0/自定义代理/labelled"), QStringLiteral("1/代理/labelled"),
                                   QStringLiteral("2/自定义代理/labelled")}));
    clickSegment(*page, static_cast<int>(SimpleRoutePageSegment::direct));
    EXPECT_EQ(names(), (QStringList{QStringLiteral("0/自定义直连/labelled"), QStringLiteral("1/直连/labelled"),
                                   QStringLiteral("2/自定义直连/labelled")}));
    clickSegment(*page, static_cast<int>(SimpleRoutePageSegment::proxy));
    EXPECT_EQ(names().front(), QStringLiteral("0/自定义代理/labelled"));
}

TEST_F(RoutingPageTest, NarrowViewChipsChooseAmongKeptEditors) {
    width.setWidth(500);
    auto page = open();
    auto* simple = qobject_cast<SimpleRoutingView*>(page->shownBody());
    ASSERT_NE(simple, nullptr);
    // The pointer is kept so that the end of the test can tell the same editor from a new one with
    // the same name.
    QWidget* domain = simple->shownEditor();
    EXPECT_EQ(domain->objectName(), QStringLiteral("0/自定义代理/plain"));
    QTest::mouseClick(simple->chips()->chip(QString::number(static_cast<int>(RouteCategory::ip))), Qt::LeftButton);
    EXPECT_EQ(simple->shownEditor()->objectName(), QStringLiteral("2/自定义代理/plain"));
    QTest::mouseClick(simple->chips()->chip(QString::number(static_cast<int>(RouteCategory::domain))),
                      Qt::LeftButton);
    EXPECT_EQ(simple->shownEditor(), domain);
}

TEST_F(RoutingPageTest, AdvancedTabsKeepTheirViewsAcrossSwitches) {
    auto page = open();
    // A fresh store opens the simple face, so the tabs are reached only after this switch.
    QTest::mouseClick(page->faceSwitch(), Qt::LeftButton);
    clickSegment(*page, static_cast<int>(AdvancedRoutePageSegment::dns));
    QWidget* dns = page->shownBody();
    EXPECT_EQ(dns->objectName(), QStringLiteral("tab3"));
    clickSegment(*page, static_cast<int>(AdvancedRoutePageSegment::mode));
    EXPECT_EQ(page->shownBody()->objectName(), QStringLiteral("tab0"));
    clickSegment(*page, static_cast<int>(AdvancedRoutePageSegment::dns));
    // Compares pointers: a rebuilt view would carry the name tab3 too.
    EXPECT_EQ(page->shownBody(), dns);
    clickSegment(*page, static_cast<int>(AdvancedRoutePageSegment::selector));
    EXPECT_EQ(page->shownBody()->objectName(), QStringLiteral("tab2"));
    EXPECT_EQ(page->segments()->keys().size(), 4);
}

TEST_F(RoutingPageTest, TextsInBothLanguagesAndALanguageChangeRetextsAtOnce) {
    auto page = open(settings::Language::zh);
    EXPECT_EQ(page->faceSwitch()->text(), QStringLiteral("高级"));
    EXPECT_EQ(page->segments()->chip(QStringLiteral("0"))->text(), QStringLiteral("代理"));
    // The open page is given new texts; no second page is made.
    page->retranslate(settings::AppLocalizations(settings::Language::en));
    EXPECT_EQ(page->faceSwitch()->text(), QStringLiteral("Advanced"));
    // The chip is looked up again by key, so the check holds whether the page keeps its chips or
    // makes new ones.
    EXPECT_EQ(page->segments()->chip(QStringLiteral("1"))->text(), QStringLiteral("Direct"));
}

} // namespace
} // namespace routing
