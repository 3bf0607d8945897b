#include "ProgramEditors.h"
#include "ProgramWindow.h"

#include "AppRoot.h"
#include "ChainNodeMenu.h"
#include "ClientServices.h"
#include "ExistingNodeCatalogue.h"
#include "ExistingNodeList.h"
#include "HandlerRows.h"
#include "NodeListController.h"
#include "OutboundRepository.h"
#include "SelectorNodeMenu.h"
#include "SelectorStore.h"

#include "RunTask.h"
#include "TestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QScreen>

#include <gtest/gtest.h>

#include <set>

namespace host {
namespace {

using namespace std::chrono_literals;
using engine::testing::processEventsFor;
using engine::testing::processEventsUntil;

struct PickerCase {
    const char* name;
    QSize window;
    settings::Language language;
};

db::OutboundHandler plainNode(const QString& name) {
    x::HandlerConfig config;
    config.mutable_outbound()->set_tag(name.toStdString());
    config.mutable_outbound()->set_address("127.0.0.1");
    return db::newOutboundHandler(config);
}

QString unescaped(QString text) { return text.replace(QStringLiteral("&&"), QStringLiteral("&")); }

class NodePickerWalk : public ::testing::TestWithParam<PickerCase> {
protected:
    // 200 nodes: 80 in a group, 60 in the default group, 60 left in no group after theirs was
    // deleted; and a selector whose pickers the Selector tab shows.
    void seed() {
        seedEditorRecords(m_program);
        ClientServices& services = m_program.services();
        QList<db::OutboundHandler> big, loose;
        for (int i = 0; i < 200; ++i) {
            const QString name = QStringLiteral("w%1").arg(i, 3, 10, QLatin1Char('0'));
            m_expected.insert(name);
            if (i < 80) big << plainNode(name);
            else if (i < 140) engine::testing::runTask(services.nodeRepository().addHandlerToDefaultGroup(plainNode(name)));
            else loose << plainNode(name);
        }
        engine::testing::runTask(services.nodeRepository().addHandlersToGroup(big, QStringLiteral("big")));
        engine::testing::runTask(services.nodeRepository().addHandlersToGroup(loose, QStringLiteral("gone")));
        engine::testing::runTask(services.nodeRepository().deleteHandlerGroup(QStringLiteral("gone")));
        x::SelectorConfig selector;
        selector.set_tag("video");
        nodes::SelectorStore store(services.database());
        engine::testing::runTask(store.insertSelector(QStringLiteral("video"), selector));
        services.nodeList().add(nodes::LoadNodes{});
        processEventsUntil([&] { return services.nodeList().state().views.size() >= 2; }, 30s);
    }

    // A menu lies inside the screen when the whole of it fits there: it is then moved in whole.
    void checkFits(const QWidget& popup, const QString& where) {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QSize size = popup.isVisible() ? popup.size() : popup.sizeHint();
        if (size.height() > screen.height() || size.width() > screen.width())
            m_faults << QStringLiteral("%1 is %2x%3 on a screen of %4x%5")
                            .arg(where)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(screen.width())
                            .arg(screen.height());
    }

    // What a view's menu offers: its entries, or the rows of its searchable list.
    void collect(QMenu& menu, const QString& where, std::set<QString>& reached) {
        checkFits(menu, where);
        if (auto* list = menu.findChild<nodes::ExistingNodeList*>()) {
            const QAbstractItemModel& model = *list->list().model();
            for (int row = 0; row < model.rowCount(); ++row) reached.insert(model.index(row, 0).data().toString());
            return;
        }
        std::set<int> columns;
        for (QAction* action : menu.actions()) {
            if (action->isEnabled()) reached.insert(unescaped(action->text()));
            columns.insert(menu.actionGeometry(action).x());
        }
        // A menu taller than its screen breaks into columns that run off the screen's side.
        if (columns.size() > 1) m_faults << QStringLiteral("%1 runs in %2 columns").arg(where).arg(columns.size());
    }

    void checkReached(const std::set<QString>& reached, const QString& picker) {
        QStringList missing;
        for (const QString& name : m_expected)
            if (!reached.count(name)) missing << name;
        if (!missing.isEmpty())
            m_faults << QStringLiteral("%1 offers no way to %2 of the 200 nodes, e.g. %3")
                            .arg(picker)
                            .arg(missing.size())
                            .arg(missing.mid(0, 3).join(QStringLiteral(", ")));
    }

    void walkSelectorMenu(nodes::SelectorNodeMenu& picker, const QString& name) {
        picker.listViews();
        std::set<QString> reached;
        for (qsizetype view = 0; view < picker.viewCount(); ++view) {
            picker.openView(view);
            QMenu* menu = picker.viewMenu(view);
            processEventsUntil([&] {
                return picker.longList(view) || (!menu->isEmpty() && !menu->actions().front()->text().endsWith(u'…'));
            }, 30s);
            collect(*menu, name + QStringLiteral(" > ") + menu->title(), reached);
        }
        checkReached(reached, name);
    }

    void walkChainMenu(nodes::ChainNodeMenu& point) {
        QMenu& existing = point.existingMenu();
        existing.popup(QPoint(0, 0));
        point.listViews();
        std::set<QString> reached;
        for (qsizetype view = 0; view < point.existingNodes().viewCount(); ++view) {
            QMenu& menu = point.viewMenu(view);
            menu.popup(QPoint(0, 0));
            processEventsUntil([&] { return point.existingNodes().nodesOf(view) != nullptr; }, 30s);
            processEventsFor(50ms);
            collect(menu, QStringLiteral("Use Existing Node > ") + menu.title(), reached);
            menu.close();
        }
        existing.close();
        checkReached(reached, QStringLiteral("the chain editor's Use Existing Node"));
    }

    ProgramWindow m_program;
    std::set<QString> m_expected;
    QStringList m_faults;
};

// With 200 nodes, some in no group, each node picker offers every node, and each of its menus
// fits the screen.
TEST_P(NodePickerWalk, EveryPickerReachesEveryNodeInsideTheScreen) {
    ASSERT_TRUE(m_program.isRunning());
    m_program.chooseLanguage(GetParam().language);
    m_program.resize(GetParam().window);
    seed();
    shell::AppRoot& root = m_program.root();

    for (const EditorOpener& opener : programEditorOpeners()) {
        if (opener.name == QStringLiteral("add dialog, chain proxy tab")) {
            opener.open(m_program);
            processEventsFor(200ms);
            QWidget* box = shownEditor(m_program, false);
            auto* point = box ? box->findChild<nodes::ChainNodeMenu*>() : nullptr;
            EXPECT_NE(point, nullptr) << "the chain editor shows no insertion point";
            if (point) walkChainMenu(*point);
            closeShownEditors(m_program);
        } else if (opener.name.startsWith(QStringLiteral("add router rule"))) {
            opener.open(m_program);
            processEventsFor(200ms);
            QWidget* box = shownEditor(m_program, false);
            auto* target = box ? box->findChild<QComboBox*>(QStringLiteral("ruleNode")) : nullptr;
            EXPECT_NE(target, nullptr) << "the rule editor shows no node picker";
            if (target) {
                processEventsUntil([&] { return target->count() > 200; }, 30s);
                std::set<QString> reached;
                for (int i = 0; i < target->count(); ++i) reached.insert(target->itemText(i));
                checkReached(reached, QStringLiteral("the rule's node picker"));
                target->showPopup();
                processEventsFor(50ms);
                checkFits(*target->view()->window(), QStringLiteral("the rule's node list"));
                target->hidePopup();
            }
            closeShownEditors(m_program);
        }
    }

    // The Selector tab: the selector's node picker and its chain's add menu.
    root.navigator().go(QStringLiteral("/route"));
    for (const EditorOpener& opener : programEditorOpeners())
        if (opener.name == QStringLiteral("add selector")) opener.open(m_program);
    closeShownEditors(m_program);
    processEventsUntil([&] { return root.findChildren<nodes::SelectorNodeMenu*>().size() >= 2; }, 30s);
    processEventsFor(300ms);
    QList<QPointer<nodes::SelectorNodeMenu>> pickers;
    for (nodes::SelectorNodeMenu* picker : root.findChildren<nodes::SelectorNodeMenu*>()) pickers << picker;
    ASSERT_GE(pickers.size(), 2) << "the Selector tab shows no selector card";
    for (const QPointer<nodes::SelectorNodeMenu>& picker : pickers)
        if (picker) walkSelectorMenu(*picker, picker->parent()->objectName());
    EXPECT_TRUE(m_faults.isEmpty()) << m_faults.join(QStringLiteral("\n")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Walk, NodePickerWalk,
                         ::testing::Values(PickerCase{"default_en", {800, 600}, settings::Language::en},
                                           PickerCase{"narrow_zh", {500, 800}, settings::Language::zh}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace host
