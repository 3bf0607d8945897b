#include "NodeListController.h"

#include "NodeListControllerImpl.h"
#include "NodeSort.h"
#include "NodeTests.h"

#include "CoreController.h"

#include "AppError.h"
#include "BackgroundRelease.h"
#include "Log.h"
#include "OutboundRepository.h"
#include "ParallelRanges.h"
#include "SettingsStore.h"

#include <QSet>

#include <exception>
#include <memory>
#include <utility>
#include <vector>

namespace nodes {
namespace {

// Below this many rows they are made on this thread alone: starting threads would cost more.
constexpr std::size_t kRowsPerMakeRange = 1000;

// Rows made where they are read: making a row decodes its name and protocol text, which for
// thousands of rows is felt, so each is made on the thread that decoded its node. The node
// list's marks come after, on its own thread.
struct UnmarkedRows {
    NodeRows rows;
    NodeRowPtr* places = nullptr;
};

// Holds the rows, so a read that outlasts its caller still writes into them.
db::OutboundRepository::HandlersTaker unmarkedRowsTaker(const std::shared_ptr<UnmarkedRows>& made) {
    return {[made](qsizetype count) {
                made->rows.resize(count);
                made->places = made->rows.data();
            },
            [made](qsizetype place, db::OutboundHandler&& handler) {
                made->places[place] = makeNodeRow(std::move(handler));
            }};
}

} // namespace

NodeListController::NodeListController(NodeListServices services, std::chrono::milliseconds publishInterval)
    : m_impl(std::make_unique<Impl>(services, publishInterval)) {
    services.core.setNodeListController(this);
}

NodeListController::~NodeListController() {
    // The core controller may outlive the node list and must not call a gone one.
    m_impl->unregister();
}

void NodeListController::add(NodeListEvent event) { m_impl->start(std::move(event)); }

QCoro::Task<bool> NodeListController::run(NodeListEvent event) { return m_impl->handle(std::move(event)); }

const NodeListState& NodeListController::state() const { return m_impl->current(); }

const engine::ReplayStream<NodeListState>& NodeListController::states() const { return m_impl->states(); }

void NodeListController::reloadNode(std::int64_t id) { add(ReloadNode{id}); }

NodeListController::Impl::Impl(NodeListServices services, std::chrono::milliseconds publishInterval)
    : m_services(services),
      m_publisher(m_states, services.clock, [this] { return publishedState(); }, publishInterval,
                  [this] { releaseReplacedRows(); }) {
    auto& settings = m_services.settings;
    m_state.sort = settings.nodeTableSort();
    m_state.columns = NodeColumnVisibility{settings.smScreenShowProtocol(), settings.smScreenShowOk(),
                                           settings.smScreenShowLatency(), settings.smScreenShowSpeed(),
                                           settings.smScreenShowActive()};
    m_tests = std::make_unique<NodeTests>(
        *this, NodeTestServices{m_services.repository, m_services.api, m_services.core, m_services.messages,
                                m_services.pool, m_services.rechecks, m_services.clock});
    m_updaterWatch = m_services.updater.listen([this] { start(UpdateMissingCountries{}); });
    publish();
}

NodeListController::Impl::~Impl() {
    // Before the members go: work they wake while torn down must already find the list gone.
    m_alive.reset();
}

void NodeListController::Impl::unregister() { m_services.core.setNodeListController(nullptr); }

QCoro::Task<> NodeListController::Impl::loadNodes() {
    const std::weak_ptr<int> alive = m_alive;
    std::exception_ptr error;
    try {
        co_await reloadShown();
    } catch (...) {
        error = std::current_exception();
    }
    // After the rows: the views' watches publish as soon as they answer, and a publication just
    // before the rows would hold them back for an interval. The core's latest report reorders
    // rows that are there. Also after a failed read, so views and marks still follow.
    if (!alive.expired()) {
        watchViews();
        watchHandlersInUse();
    }
    if (error) std::rethrow_exception(error);
}

void NodeListController::Impl::watchViews() {
    const auto logFailure = [](const QString& what) {
        return [what](const engine::AppError& error) {
            engine::logError(what + QStringLiteral(" error: ") + error.text());
        };
    };
    m_groupsWatch = m_services.repository.watchHandlerGroups().subscribe(
        [this](const QList<db::OutboundHandlerGroup>& groups) {
            m_groups = groups;
            publishViews();
        },
        logFailure(QStringLiteral("watchHandlerGroups")));
    m_subscriptionsWatch = m_services.repository.watchSubscriptions().subscribe(
        [this](const QList<db::SubscriptionInfo>& subscriptions) {
            m_subscriptions = subscriptions;
            publishViews();
        },
        logFailure(QStringLiteral("watchSubscriptions")));
}

void NodeListController::Impl::watchHandlersInUse() {
    m_inUseWatch = m_services.core.handlerBeingUsedStream().subscribe(
        [this](const x::clientgrpc::HandlerBeingUsed& used) { onHandlerBeingUsed(used); },
        [](const engine::AppError& error) {
            engine::logError(QStringLiteral("handlerBeingUsed error: ") + error.text());
        });
}

void NodeListController::Impl::onHandlerBeingUsed(const x::clientgrpc::HandlerBeingUsed& used) {
    const auto id4 = inUseIdOfTag(used.tag4());
    const auto id6 = inUseIdOfTag(used.tag6());
    // Whatever the sort, the rows in use go to the top; a sort still owed goes first.
    if (m_unsorted) resort();
    m_state.rows = putInUseFirst(m_state.rows, id4, id6);
    m_state.inUseTag4Id = id4;
    m_state.inUseTag6Id = id6;
    publish();
}

void NodeListController::Impl::publishViews() {
    QList<NodeView> views;
    views.reserve(m_groups.size() + m_subscriptions.size());
    for (const auto& group : m_groups) views.push_back(group);
    for (const auto& subscription : m_subscriptions) views.push_back(subscription);
    m_state.views = std::move(views);
    publish();
}

QCoro::Task<> NodeListController::Impl::changeNodeView(std::optional<NodeView> view) {
    m_state.view = std::move(view);
    publish();
    co_await reloadShown();
}

QCoro::Task<> NodeListController::Impl::sortNodes(std::optional<NodeSortSpec> sort) {
    m_services.settings.setNodeTableSort(sort);
    m_state.sort = sort;
    if (!sort) {
        // Unsorted is the stored order, as after a start: the rows are read again rather than
        // left in the order of the sort just dropped.
        publish();
        co_await reloadShown();
        co_return;
    }
    resort();
    publish();
}

void NodeListController::Impl::setVisibleColumns(const SetVisibleColumns& change) {
    auto& columns = m_state.columns;
    if (change.protocol) columns.protocol = *change.protocol;
    if (change.ok) columns.ok = *change.ok;
    if (change.latency) columns.latency = *change.latency;
    if (change.speed) columns.speed = *change.speed;
    if (change.active) columns.active = *change.active;
    publish();
    auto& settings = m_services.settings;
    if (change.protocol) settings.setSmScreenShowProtocol(*change.protocol);
    if (change.ok) settings.setSmScreenShowOk(*change.ok);
    if (change.latency) settings.setSmScreenShowLatency(*change.latency);
    if (change.speed) settings.setSmScreenShowSpeed(*change.speed);
    if (change.active) settings.setSmScreenShowActive(*change.active);
}

QCoro::Task<> NodeListController::Impl::reloadNode(std::int64_t id) {
    const std::weak_ptr<int> alive = m_alive;
    auto fresh = co_await m_services.repository.getHandler(id);
    if (alive.expired() || !fresh) co_return;
    // Looked up after the read: the rows may have changed meanwhile.
    const auto at = indexOfRow(id);
    if (at < 0) co_return;
    m_state.rows[at] = makeNodeRow(withMarks(std::move(*fresh)));
    resort();
    publish();
}

QCoro::Task<> NodeListController::Impl::reloadShown() {
    const auto generation = ++m_reloadGeneration;
    const NodeView source = m_state.view.value_or(db::AllNodesSource{});
    const std::weak_ptr<int> alive = m_alive;
    // The rows are made where they were read: for thousands of them decoding their texts, and
    // dropping the handlers they were made from, would be felt on this thread.
    auto made = std::make_shared<UnmarkedRows>();
    // Named, not a temporary of the co_await: GCC 12 may destroy such temporaries twice.
    db::OutboundRepository::HandlersTaker taker = unmarkedRowsTaker(made);
    co_await m_services.repository.takeHandlers(source, std::move(taker));
    if (alive.expired() || generation != m_reloadGeneration) co_return;
    applyLoaded(std::move(made->rows));
}

void NodeListController::Impl::applyLoaded(NodeRows rows) {
    std::vector<std::size_t> marked;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const std::int64_t id = rows[i]->id();
        if (m_tests->isUsabilityTesting(id) || m_tests->isSpeedTesting(id)) marked.push_back(static_cast<std::size_t>(i));
    }
    // The rows were just made and are held nowhere else, so their marks are set in place; on
    // several threads, which only read the marks while this thread waits.
    NodeRowPtr* const made = rows.data();
    engine::parallelRanges(marked.size(), kRowsPerMakeRange, [&](std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; ++k) {
            NodeRow& row = *std::const_pointer_cast<NodeRow>(made[marked[k]]);
            row.handler = withMarks(std::move(row.handler));
        }
    });
    // The rows replaced are freed elsewhere once the listeners hold the new ones: for thousands
    // of rows with their configurations the freeing alone would stall this thread.
    m_replacedRows.push_back(std::exchange(m_state.rows, std::move(rows)));
    m_state.loaded = true;
    // Check marks stay on the rows that are still shown.
    if (!m_state.checked.isEmpty()) {
        QSet<std::int64_t> kept;
        for (const auto& row : m_state.rows)
            if (m_state.checked.contains(row->id())) kept.insert(row->id());
        m_state.checked = std::move(kept);
    }
    resort();
    publish();
}

void NodeListController::Impl::forgetMarksOf(const QSet<std::int64_t>& gone) {
    if (m_state.checked.isEmpty()) return;
    for (const auto id : gone) m_state.checked.remove(id);
}

void NodeListController::Impl::releaseReplacedRows() {
    if (m_replacedRows.empty()) return;
    m_release.release(std::make_shared<const std::vector<NodeRows>>(std::exchange(m_replacedRows, {})));
}

db::OutboundHandler NodeListController::Impl::withMarks(db::OutboundHandler handler) const {
    handler.isUsabilityTesting = m_tests->isUsabilityTesting(handler.id);
    handler.isSpeedTesting = m_tests->isSpeedTesting(handler.id);
    return handler;
}

void NodeListController::Impl::update(const std::function<void(NodeListState&)>& change, bool resortRows) {
    change(m_state);
    // Answers come by the hundred: the rows are sorted once per publication, not per answer.
    if (resortRows) m_unsorted = true;
    publish();
}

qsizetype NodeListController::Impl::indexOfRow(std::int64_t id) const {
    const auto& rows = m_state.rows;
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (rows[i]->id() == id) return i;
    return -1;
}

void NodeListController::Impl::resort() {
    SortedNodeRows sorted =
        sortNodeRowsWithPlaces(m_state.rows, m_state.sort, m_state.inUseTag4Id, m_state.inUseTag6Id);
    m_state.sortedFrom.reset();
    if (!sorted.from.empty())
        m_state.sortedFrom = std::make_shared<const std::vector<std::uint32_t>>(std::move(sorted.from));
    m_state.rows = std::move(sorted.rows);
    m_unsorted = false;
}

void NodeListController::Impl::publish() { m_publisher.changed(); }

NodeListState NodeListController::Impl::publishedState() {
    if (m_unsorted) resort();
    NodeListState published = m_state;
    // Goes out with the sort's own publication only: later rows were not sorted from what it names.
    m_state.sortedFrom.reset();
    return published;
}

} // namespace nodes
