#include "ProgramClicks.h"
#include "ProgramEditors.h"
#include "ProgramWindow.h"

#include "AppLocalizations.h"
#include "AppRoot.h"
#include "ClientServices.h"
#include "Companions.h"
#include "Manager.h"
#include "NodeSelectionCard.h"
#include "OutboundRepository.h"
#include "RuleChips.h"
#include "ChoiceChips.h"
#include "SelectorsPage.h"
#include "SelectorNodeChip.h"
#include "SelectorStore.h"
#include "WrappingChips.h"

#include "RunTask.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace host {
namespace {

using namespace std::chrono_literals;
using engine::testing::processEventsFor;
using engine::testing::processEventsUntil;

const QString kProxySelector = QStringLiteral("代理");
const QString kMode = QStringLiteral("Play");
const QString kRule = QStringLiteral("Games");

template <typename T>
QList<T*> visibleOf(QWidget& under) {
    QList<T*> out;
    for (T* found : under.findChildren<T*>())
        if (found->isVisible()) out << found;
    return out;
}

// Where a view of the proxy selector is shown: the dashboard's card or the Selector tab's.
QString placeOf(const QWidget& view) {
    bool onCard = false;
    for (const QObject* up = view.parent(); up; up = up->parent()) {
        if (qobject_cast<const nodes::SelectorsPage*>(up)) return QStringLiteral("Selector tab");
        onCard = onCard || qobject_cast<const shell::NodeSelectionCard*>(up);
    }
    return onCard ? QStringLiteral("dashboard") : QStringLiteral("elsewhere");
}

// The proxy selector card's chips of one place.
template <typename Chips>
Chips* chipsAt(QWidget& root, const QString& name, const QString& place) {
    for (Chips* chips : visibleOf<Chips>(root))
        if ((name.isEmpty() || chips->objectName() == name) && placeOf(*chips) == place) return chips;
    return nullptr;
}

// Two views of one stored value stay one: what either shows is what is stored now.
class StoredValueWalk : public ::testing::TestWithParam<settings::Language> {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_program.isRunning());
        m_program.chooseLanguage(GetParam());
        // Wide: the dashboard with its proxy selector card stays beside every page.
        m_program.resize({1600, 900});
        seedEditorRecords(m_program);
        const QList<db::OutboundHandler> nodes = engine::testing::runTask(m_program.services().nodeRepository().getHandlers());
        ASSERT_EQ(nodes.size(), 1);
        m_node = nodes.front();
    }

    settings::AppLocalizations texts() const { return settings::AppLocalizations(GetParam()); }
    QWidget& root() { return m_program.root(); }

    // A custom mode with a rule that sends to the node, and the node in the proxy selector's
    // chain.
    void useTheNode() {
        ClientServices& services = m_program.services();
        x::RouterConfig router;
        x::RuleConfig& rule = *router.add_rules();
        rule.set_rulename(kRule.toStdString());
        rule.set_outboundtag(std::to_string(m_node.id));
        rule.add_domaintags("example");
        db::AppDatabaseManagers managers(services.database());
        engine::testing::runTask(managers.customRouteModes().managerCreate(db::CustomRouteModesCompanion::insert(kMode, router)));
        nodes::SelectorStore store(services.database());
        std::optional<x::SelectorConfig> proxy = engine::testing::runTask(store.readConfig(kProxySelector));
        ASSERT_TRUE(proxy);
        proxy->add_landhandlers(m_node.id);
        engine::testing::runTask(store.writeConfig(*proxy));
        processEventsFor(200ms);
    }

    // Auto on the Selector tab's card; the dashboard's card, beside, follows.
    void chooseAutomaticSelection() {
        ui::ChoiceChips* tab = nullptr;
        ASSERT_TRUE(processEventsUntil([&] {
            return (tab = chipsAt<ui::ChoiceChips>(root(), {}, QStringLiteral("Selector tab"))) != nullptr;
        }, 10s)) << "the Selector tab shows no proxy selector card";
        tab->chip(QStringLiteral("auto"))->click();
        EXPECT_TRUE(processEventsUntil([&] {
            ui::ChoiceChips* dashboard = chipsAt<ui::ChoiceChips>(root(), {}, QStringLiteral("dashboard"));
            return dashboard && dashboard->chip(QStringLiteral("auto"))->isChecked();
        }, 10s)) << "the dashboard's card still shows the manual selection";
    }


    db::OutboundHandler m_node;
    ProgramWindow m_program;
};

// The node's name shows in its row, in the rule that sends to it and in the chain that holds
// it: renamed in its form, it is renamed in each view, those on screen at once; deleting it names
// the rule and the chain and asks, and then neither the rule nor the chain names it.
TEST_P(StoredValueWalk, ANodeRenamedOrDeletedShowsSoInEveryViewOfIt) {
    useTheNode();
    const auto ruleChipSays = [&](const QString& text) {
        return processEventsUntil([&] {
            const QList<routing::RuleTargetChip*> chips = visibleOf<routing::RuleTargetChip>(root());
            return chips.size() == 1 && chips.front()->text() == text;
        }, 10s);
    };
    const auto chainChips = [&] {
        QList<nodes::SelectorNodeChip*> chips;
        for (nodes::SelectorNodeChip* chip : visibleOf<nodes::SelectorNodeChip>(root()))
            if (chip->isLoaded()) chips << chip;
        return chips;
    };
    const auto chainShown = [&] {
        QStringList out;
        for (const nodes::SelectorNodeChip* chip : chainChips()) out << placeOf(*chip) + QStringLiteral(": ") + chip->text();
        return out.join(QStringLiteral(", ")).toStdString();
    };
    // Each chain chip on screen says `text`, on the dashboard and, when it is open, the Selector tab.
    const auto chainSays = [&](const QString& text, bool withTab) {
        return processEventsUntil([&] {
            const QList<nodes::SelectorNodeChip*> chips = chainChips();
            QSet<QString> places;
            for (const nodes::SelectorNodeChip* chip : chips) {
                if (chip->text() != text) return false;
                places.insert(placeOf(*chip));
            }
            return places.contains(QStringLiteral("dashboard")) && places.contains(QStringLiteral("Selector tab")) == withTab;
        }, 10s);
    };

    openCustomMode(m_program, kMode);
    EXPECT_TRUE(ruleChipSays(QStringLiteral("Tokyo"))) << "the rule's chip does not name its node";
    openAdvancedRoutingTab(m_program, 2);
    chooseAutomaticSelection();
    EXPECT_TRUE(chainSays(QStringLiteral("Tokyo"), true)) << chainShown();

    // Renamed in its form; the dashboard beside the node page follows at once.
    openNodeRowMenuItem(m_program, QStringLiteral("editNode"));
    QWidget* form = shownEditor(m_program, false);
    ASSERT_NE(form, nullptr) << "no edit form";
    auto* name = visibleNamed<QLineEdit>(*form, QStringLiteral("name"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("Tokyo"));
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Kyoto"));
    click(m_program, QStringLiteral("editorSave"));
    EXPECT_TRUE(chainSays(QStringLiteral("Kyoto"), false)) << chainShown();
    openCustomMode(m_program, kMode);
    EXPECT_TRUE(ruleChipSays(QStringLiteral("Kyoto")));
    openAdvancedRoutingTab(m_program, 2);
    EXPECT_TRUE(chainSays(QStringLiteral("Kyoto"), true)) << chainShown();

    // Deleting names the mode and the rule that send to the node, and asks.
    openNodeRowMenuItem(m_program, QStringLiteral("deleteNode"));
    QLabel* question = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        question = visibleNamed<QLabel>(*root().window(), QStringLiteral("deleteNodesQuestion"));
        return question != nullptr;
    }, 10s)) << "no question before the delete";
    EXPECT_TRUE(question->text().contains(kMode) && question->text().contains(kRule)) << question->text().toStdString();
    click(m_program, QStringLiteral("editorSave"));
    ASSERT_TRUE(processEventsUntil([&] {
        return engine::testing::runTask(m_program.services().nodeRepository().getHandlers()).isEmpty();
    }, 10s));
    // What used the node lost it with it: the chain holds no chip for it, the rule is gone.
    EXPECT_TRUE(processEventsUntil([&] { return chainChips().isEmpty(); }, 10s)) << chainShown();
    openCustomMode(m_program, kMode);
    EXPECT_TRUE(processEventsUntil([&] { return visibleOf<routing::RuleTargetChip>(root()).isEmpty(); }, 10s));
    openAdvancedRoutingTab(m_program, 2);
    EXPECT_TRUE(processEventsUntil([&] { return chainChips().isEmpty(); }, 10s)) << chainShown();
}

// The proxy selector on the dashboard and on the Selector tab: a choice in one shows in the
// other, and a later choice in the other keeps it.
TEST_P(StoredValueWalk, TheDashboardAndTheSelectorTabShowOneProxySelector) {
    openAdvancedRoutingTab(m_program, 2);
    chooseAutomaticSelection();
    nodes::WrappingChips* dashboard = nullptr;
    nodes::WrappingChips* tab = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        dashboard = chipsAt<nodes::WrappingChips>(root(), QStringLiteral("selectorStrategy"), QStringLiteral("dashboard"));
        tab = chipsAt<nodes::WrappingChips>(root(), QStringLiteral("selectorStrategy"), QStringLiteral("Selector tab"));
        return dashboard && tab;
    }, 10s)) << "the dashboard or the Selector tab shows no strategy";
    // A strategy that balances, other than the stored one.
    const QString all = QString::number(static_cast<int>(x::SelectorConfig::ALL));
    ASSERT_FALSE(tab->chip(all)->isChecked());
    dashboard->chip(all)->click();
    EXPECT_TRUE(processEventsUntil([&] { return tab->chip(all)->isChecked(); }, 10s))
        << "the Selector tab still shows the old strategy";

    auto* balance = tab->parentWidget()->findChild<nodes::WrappingChips*>(QStringLiteral("selectorBalance"));
    ASSERT_NE(balance, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return balance->isVisible(); }, 10s));
    const QString memory = QString::number(static_cast<int>(x::SelectorConfig::MEMORY));
    balance->chip(memory)->click();
    nodes::SelectorStore store(m_program.services().database());
    std::optional<x::SelectorConfig> stored;
    ASSERT_TRUE(processEventsUntil([&] {
        stored = engine::testing::runTask(store.readConfig(kProxySelector));
        return stored && stored->balancestrategy() == x::SelectorConfig::MEMORY;
    }, 10s));
    EXPECT_EQ(stored->strategy(), x::SelectorConfig::ALL) << "the tab wrote its old strategy back";
    EXPECT_TRUE(processEventsUntil([&] {
        auto* shown = dashboard->parentWidget()->findChild<nodes::WrappingChips*>(QStringLiteral("selectorBalance"));
        return shown && shown->chip(memory)->isChecked() && dashboard->chip(all)->isChecked();
    }, 10s));
}

INSTANTIATE_TEST_SUITE_P(Languages, StoredValueWalk, ::testing::Values(settings::Language::en, settings::Language::zh),
                         [](const auto& info) { return info.param == settings::Language::en ? "en" : "zh"; });

} // namespace
} // namespace host
