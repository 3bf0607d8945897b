// The chain editor opened over 20,000 nodes in 40 views, with one view's existing-node list opened
// (500 nodes: the searchable list), its menus drawn, beside the repository's read of that view
// alone. The editor reads a view only when its list opens, so the ratio is what the editor, the
// menus and the list add to that one read.

#include "ChainNodeMenu.h"
#include "ChainProxyEditor.h"
#include "ExistingNodeList.h"
#include "NodeFixtures.h"
#include "RatioReporter.h"

#include "AppDatabase.h"
#include "OutboundRepository.h"

#include "RunTask.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCoroSignal>
#include <QEvent>
#include <QMenu>

#include <benchmark/benchmark.h>

#include <functional>

namespace {

constexpr double kGoal = 1.5;
constexpr int kRounds = 7;
constexpr int kIterations = 50;
constexpr int kViewCount = 40;
constexpr qsizetype kOpenedView = 17;

QList<nodes::NodeView> storeInViews(db::OutboundRepository& repository) {
    const std::vector<db::OutboundHandler> all = bench::makeNodes(bench::kNodeCount);
    const std::size_t perView = all.size() / kViewCount;
    QList<nodes::NodeView> views;
    for (int view = 0; view < kViewCount; ++view) {
        const QString name = QStringLiteral("group %1").arg(view, 2, 10, QLatin1Char('0'));
        QList<db::OutboundHandler> rows(all.begin() + static_cast<std::ptrdiff_t>(view * perView),
                                        all.begin() + static_cast<std::ptrdiff_t>((view + 1) * perView));
        engine::testing::runTask(repository.addHandlersToGroup(std::move(rows), name));
        views << nodes::NodeView(db::OutboundHandlerGroup{name});
    }
    return views;
}

// Counts the paints a widget gets while `shows` holds (its children are painted in the same pass).
class Paints final : public QObject {
public:
    explicit Paints(QWidget& widget, std::function<bool()> shows = [] { return true; }) : m_shows(std::move(shows)) {
        widget.installEventFilter(this);
    }
    int count() const { return m_count; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && m_shows()) ++m_count;
        return false;
    }

private:
    std::function<bool()> m_shows;
    int m_count = 0;
};

// Opens a menu as a user's tap does (its aboutToShow makes its entries), at the right of the one
// it comes from; it is drawn when the loop next runs, as a window on a display is.
void popUp(QMenu& menu, const QWidget* from) { menu.popup(from ? from->geometry().topRight() : QPoint(0, 0)); }

// Opens the editor, then its menus as the user opens them (the add button's menu, "Use Existing
// Node", the view's entry and its submenu), and waits until each menu is drawn and the view's
// menu is drawn with its list holding the view's nodes.
void openEditorAndList(nodes::ExistingNodeSources sources, const settings::AppLocalizations& texts,
                       benchmark::State& state) {
    nodes::ChainProxyEditor editor(std::nullopt, std::move(sources), texts);
    nodes::ChainNodeMenu& start = editor.insertionPoint(0);
    QMenu& add = start.menu();
    QMenu& existing = start.existingMenu();
    const Paints addPaints(add);
    const Paints existingPaints(existing);
    popUp(add, nullptr);
    popUp(existing, &add);
    // Reaching the view's entry makes its submenu.
    QMenu& view = start.viewMenu(kOpenedView);
    const auto listShown = [&view] {
        const auto* list = view.findChild<nodes::ExistingNodeList*>();
        return list != nullptr && list->isVisible() && list->shownCount() == bench::kNodeCount / kViewCount;
    };
    const Paints viewPaints(view, listShown);
    popUp(view, &existing);
    QCoro::waitFor(qCoro(&editor.existingNodes(), &nodes::ExistingNodeCatalogue::loaded));
    const bool drawn = engine::testing::processEventsUntil(
        [&] { return addPaints.count() > 0 && existingPaints.count() > 0 && viewPaints.count() > 0; },
        std::chrono::seconds(10));
    if (!drawn) state.SkipWithError("no list drawn");
    for (QMenu* menu : {&view, &existing, &add}) menu->close();
}

void readView(db::OutboundRepository& repository, const nodes::NodeView& view, benchmark::State& state) {
    const QList<db::OutboundHandler> rows = engine::testing::runTask(repository.getHandlersOf(view));
    if (rows.size() != bench::kNodeCount / kViewCount) state.SkipWithError("unexpected row count");
    benchmark::DoNotOptimize(rows);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::Databases databases;
    db::OutboundRepository repository(*databases.ours);
    const QList<nodes::NodeView> views = storeInViews(repository);
    const settings::AppLocalizations texts(settings::Language::en);
    const bench::PairSides sides{"editor", "read"};

    bench::registerPair(
        sides, "ChainEditor", kRounds, kIterations,
        [&](benchmark::State& state) {
            for (auto _ : state) openEditorAndList(nodes::ExistingNodeSources{repository, views}, texts, state);
        },
        [&](benchmark::State& state) {
            for (auto _ : state) readView(repository, views[kOpenedView], state);
        });

    bench::RatioReporter reporter(sides, kGoal);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
