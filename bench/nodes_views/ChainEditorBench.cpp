// The chain editor opened over 20,000 nodes in 40 views, with one view's existing-node list opened
// (500 nodes: the searchable list), beside the repository's read of that view alone. The editor
// reads a view only when its list opens, so the ratio is what the editor and the list add to
// that one read.

#include "ChainNodeMenu.h"
#include "ChainProxyEditor.h"
#include "ExistingNodeList.h"
#include "NodeFixtures.h"
#include "RatioReporter.h"

#include "AppDatabase.h"
#include "OutboundRepository.h"

#include "RunTask.h"

#include <QApplication>
#include <QCoroSignal>
#include <QMenu>

#include <benchmark/benchmark.h>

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

// Opens the editor, then does what its menus do as the user opens them (the add button's menu,
// "Use Existing Node", the view's entry and its submenu), and waits until the view's list holds
// its nodes. The menus are not drawn: what is measured is what opening them makes and reads.
void openEditorAndList(nodes::ExistingNodeSources sources, const settings::AppLocalizations& texts,
                       benchmark::State& state) {
    nodes::ChainProxyEditor editor(std::nullopt, std::move(sources), texts);
    nodes::ChainNodeMenu& start = editor.insertionPoint(0);
    start.menu();
    start.listViews();
    QMenu& view = start.viewMenu(kOpenedView);
    start.openView(kOpenedView);
    QCoro::waitFor(qCoro(&editor.existingNodes(), &nodes::ExistingNodeCatalogue::loaded));
    const auto* list = view.findChild<nodes::ExistingNodeList*>();
    if (list == nullptr || list->shownCount() != bench::kNodeCount / kViewCount) state.SkipWithError("no list");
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
