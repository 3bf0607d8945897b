/*
 * Tests nodes for usability, speed and country, and passes each result both to the shown rows and
 * to the result writer. A usability or speed test draws a new generation number, enters it for its
 * nodes, marks their rows and stores reset values. An answer counts only while its generation is
 * still entered for the node; applying it removes the entry and the mark. Country lookups have no
 * generations; overlapping ones are handled by a counter or by two flags. Code that goes on after
 * a wait first checks its weak reference to alive, because the Impl may be gone by then.
 */
#include "NodeTests.h"

#include "CountryLookup.h"
#include "HandlerUsability.h"
#include "NodeTestHost.h"
#include "NodeTestLog.h"
#include "ResultWriter.h"
#include "StreamQueue.h"
#include "UsabilityPool.h"

#include "AppError.h"
#include "Clock.h"
#include "CoreController.h"
#include "Detach.h"
#include "HandlerRows.h"
#include "MessageHost.h"
#include "OutboundRepository.h"
#include "XApiClient.h"

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace nodes {

namespace {

using TestedRowChange = std::function<void(db::OutboundHandler&)>;
// The newest test of each node: a node's answer counts only for the test that asked last.
using RunningTests = std::unordered_map<std::int64_t, std::uint64_t>;

constexpr std::chrono::seconds kAreasFailureDuration{4};

// False both when a newer test has taken the node over and when its answer was already applied.
// With tests 5 and 6 of one node the map holds 6: answer 5 is dropped, answer 6 counts and its
// entry is then erased, so a second answer 6 is dropped too.
bool isNewest(const RunningTests& tests, std::int64_t id, std::uint64_t generation) {
    const auto it = tests.find(id);
    return it != tests.end() && it->second == generation;
}

} // namespace

struct NodeTests::Impl {
    Impl(NodeTestHost& h, NodeTestServices s) : host(h), services(s), countries(h, s.api, s.rechecks) {}

    NodeTestHost& host;
    NodeTestServices services;
    CountryLookup countries;
    RunningTests usabilityTests;
    RunningTests speedTests;
    std::uint64_t lastGeneration = 0;
    int countryUpdates = 0;
    bool isUpdatingMissing = false;
    bool isMissingAskedAgain = false;
    engine::Subscription writeFailures;
    // Tests still waiting for the core or the database when the node list goes (at quit) wake to
    // find it gone and touch nothing of it.
    std::shared_ptr<int> alive = std::make_shared<int>(0);

    ResultWriter& results() { return services.rechecks.results(); }
    std::int64_t nowSeconds() const { return services.clock.now().toSecsSinceEpoch(); }

    // Changes the shown rows among ids in one publication; none when no such row is shown.
    void changeShown(const std::unordered_set<std::int64_t>& ids, const TestedRowChange& change, bool resort) {
        const NodeRows& shown = host.current().rows;
        if (std::none_of(shown.begin(), shown.end(), [&](const NodeRowPtr& row) { return ids.contains(row->id()); }))
            return;
        host.update(
            [&](NodeListState& state) {
                for (NodeRowPtr& row : state.rows)
                    if (ids.contains(row->id())) row = withHandler(row, change);
            },
            resort);
    }
    void changeShown(std::int64_t id, const TestedRowChange& change, bool resort) {
        changeShown(std::unordered_set<std::int64_t>{id}, change, resort);
    }

    // Starts a test of the rows: each is the newest test of its node from now on.
    std::unordered_set<std::int64_t> begin(RunningTests& tests, const NodeRows& rows, std::uint64_t generation) {
        // A set, so a node listed twice is marked once and has one entry.
        std::unordered_set<std::int64_t> ids;
        ids.reserve(static_cast<std::size_t>(rows.size()));
        for (const NodeRowPtr& row : rows) {
            ids.insert(row->id());
            // Replaces the entry of an older test still running; that test is not cancelled, its
            // answer is just ignored.
            tests[row->id()] = generation;
        }
        return ids;
    }

    // The nodes this test still holds lose their marks, in one publication.
    void endRemaining(RunningTests& tests, std::uint64_t generation, const TestedRowChange& clearMark) {
        std::unordered_set<std::int64_t> remaining;
        for (auto it = tests.begin(); it != tests.end();) {
            // Say generation 7 began with nodes 1, 2 and 3; node 1 has answered and node 2 was
            // started again as 8. Only node 3 still matches, and node 2 keeps the mark of its
            // newer test.
            if (it->second == generation) {
                remaining.insert(it->first);
                it = tests.erase(it);
            } else {
                ++it;
            }
        }
        if (!remaining.empty()) changeShown(remaining, clearMark, false);
    }

    QCoro::Task<> testOne(db::OutboundHandler handler, std::uint64_t generation);
    QCoro::Task<> readSpeeds(x::api::SpeedTestRequest request, std::uint64_t generation);
    // Takes the response by reference: readSpeeds holds it in its frame until this ends.
    QCoro::Task<> applySpeed(const x::api::SpeedTestResponse& response, std::uint64_t generation);
    void reloadAfterFailedWrite(const std::vector<std::int64_t>& ids);
};

NodeTests::NodeTests(NodeTestHost& host, NodeTestServices services)
    : m_impl(std::make_unique<Impl>(host, services)) {
    // The callback holds the bare Impl pointer, so the subscription is kept in the Impl and must
    // not outlast it.
    m_impl->writeFailures = m_impl->results().onFailure(
        [impl = m_impl.get()](const std::vector<std::int64_t>& ids) { impl->reloadAfterFailedWrite(ids); });
}

// Defined where Impl is complete, as the unique_ptr needs to delete it. Freeing the Impl also
// expires the weak references of waiting tests.
NodeTests::~NodeTests() = default;

bool NodeTests::isUsabilityTesting(std::int64_t id) const { return m_impl->usabilityTests.contains(id); }
bool NodeTests::isSpeedTesting(std::int64_t id) const { return m_impl->speedTests.contains(id); }

// The table would otherwise show results that were never stored.
void NodeTests::Impl::reloadAfterFailedWrite(const std::vector<std::int64_t>& ids) {
    const std::unordered_set<std::int64_t> failed(ids.begin(), ids.end());
    const NodeRows& shown = host.current().rows;
    if (std::any_of(shown.begin(), shown.end(), [&](const NodeRowPtr& row) { return failed.contains(row->id()); }))
        engine::detach(host.reloadShown(), QStringLiteral("reload after a failed write"));
}

QCoro::Task<> NodeTests::testNodes(std::optional<NodeRows> rows) {
    Impl& impl = *m_impl;
    // None means every shown row, but an empty list tests nothing. The copy keeps the tested rows
    // whatever the table shows meanwhile.
    const NodeRows tested = rows ? std::move(*rows) : impl.host.current().rows;
    if (tested.isEmpty()) co_return;
    const std::uint64_t generation = ++impl.lastGeneration;
    const auto ids = impl.begin(impl.usabilityTests, tested, generation);
    impl.changeShown(ids, [](db::OutboundHandler& h) { h.isUsabilityTesting = true; }, false);
    // Only the stored values go to 0 now; the shown row keeps its old ones beside the mark until
    // the answer comes.
    db::HandlerChanges reset;
    reset.ok = 0;
    reset.ping = 0;
    for (const std::int64_t id : ids) impl.results().add(id, reset);

    // All at once: the pool decides how many reach the core together.
    std::vector<QCoro::Task<>> calls;
    calls.reserve(static_cast<std::size_t>(tested.size()));
    // A QCoro task runs at once up to its first wait, so this loop starts every test and the next
    // one only waits for their ends.
    for (const NodeRowPtr& row : tested) calls.push_back(impl.testOne(row->handler, generation));
    for (QCoro::Task<>& call : calls) co_await std::move(call);  // each ends at once if the list went
}

QCoro::Task<> NodeTests::Impl::testOne(db::OutboundHandler handler, std::uint64_t generation) {
    const std::int64_t id = handler.id;
    x::api::HandlerUsableRequest request;
    *request.mutable_handler() = db::handlerConfigOfRow(handler);
    std::optional<x::api::HandlerUsableResponse> answer;
    QString failure;
    const std::weak_ptr<int> isAlive = alive;
    try {
        answer = co_await services.pool.handlerUsable(std::move(request));
    } catch (const std::exception& e) {
        failure = engine::errorText(e);
    }
    // Must come before the pool check, which already reads a member of the Impl.
    if (isAlive.expired()) co_return;
    // Ended by the program's end: no fault, and the node keeps the results it had.
    if (!answer && services.pool.isClosed()) co_return;
    if (!answer) logNodeTestFailure(QStringLiteral("statusTest error"), failure);
    if (!isNewest(usabilityTests, id, generation)) co_return;
    // Erased before the rows change, so a reload from here on does not put the mark back.
    usabilityTests.erase(id);

    db::HandlerChanges changes;
    if (answer) {
        const std::int64_t ping = answer->ping();
        const bool usable = ping > 0;
        // ok is 1 for usable, -1 for answered but unusable, and 0 while there is no verdict. A
        // ping of 120 gives 1 and keeps the speed; a ping of 0 gives -1 and sets the speed to 0.
        const std::int64_t ok = usable ? 1 : -1;
        const QString serverIp = QString::fromStdString(answer->ip());
        changeShown(
            id,
            [&](db::OutboundHandler& h) {
                h.isUsabilityTesting = false;
                h.ok = ok;
                h.ping = ping;
                h.serverIp = serverIp;
                if (!usable) h.speed = 0;
            },
            true);
        changes.ok = ok;
        changes.ping = ping;
        changes.serverIp = serverIp;
        changes.pingTestTime = nowSeconds();
        if (!usable) changes.speed = 0.0;
    } else {
        // No answer says nothing about the node, so ok goes to 0 and not to -1, and no test time
        // is stored.
        changeShown(
            id,
            [](db::OutboundHandler& h) {
                h.isUsabilityTesting = false;
                h.ok = 0;
                h.ping = 0;
                h.speed = 0;
            },
            true);
        changes.ok = 0;
        changes.ping = 0;
        changes.speed = 0.0;
        changes.serverIp = QString();
    }
    results().add(id, changes);
}

QCoro::Task<> NodeTests::speedTestNodes(std::optional<NodeRows> rows) {
    Impl& impl = *m_impl;
    const NodeRows tested = rows ? std::move(*rows) : impl.host.current().rows;
    if (tested.isEmpty()) co_return;
    const std::uint64_t generation = ++impl.lastGeneration;
    const auto ids = impl.begin(impl.speedTests, tested, generation);
    impl.changeShown(ids, [](db::OutboundHandler& h) { h.isSpeedTesting = true; }, false);
    db::HandlerChanges reset;
    reset.speed = 0.0;
    for (const std::int64_t id : ids) impl.results().add(id, reset);

    x::api::SpeedTestRequest request;
    // One request carries all the nodes and their answers share one stream, unlike the usability
    // test with its call per node.
    for (const NodeRowPtr& row : tested) *request.add_handlers() = db::handlerConfigOfRow(row->handler);
    QString failure;
    const std::weak_ptr<int> alive = impl.alive;
    try {
        // An exception thrown while reading, also by applying an answer, ends the reading for all
        // nodes; those unanswered by then are cleared by endRemaining.
        co_await impl.readSpeeds(std::move(request), generation);
    } catch (const std::exception& e) {
        failure = engine::errorText(e);
    }
    if (alive.expired()) co_return;
    // A node the stream did not answer would otherwise keep its spinner, also through reloads.
    impl.endRemaining(impl.speedTests, generation, [](db::OutboundHandler& h) { h.isSpeedTesting = false; });
    if (!failure.isNull()) logNodeTestFailure(QStringLiteral("speedTest error"), failure);
}

QCoro::Task<> NodeTests::Impl::readSpeeds(x::api::SpeedTestRequest request, std::uint64_t generation) {
    const std::weak_ptr<int> isAlive = alive;
    const core_api::ServerStream<x::api::SpeedTestResponse> stream = co_await services.api.speedTest(std::move(request));
    if (isAlive.expired()) co_return;
    StreamQueue<x::api::SpeedTestResponse> responses(stream.messages());
    while (true) {
        const std::optional<x::api::SpeedTestResponse> response = co_await responses.next();
        if (!response || isAlive.expired()) co_return;
        // Awaited before the next response is read, so answers are applied one at a time in the
        // order the queue gives them.
        co_await applySpeed(*response, generation);
        if (isAlive.expired()) co_return;
    }
}

QCoro::Task<> NodeTests::Impl::applySpeed(const x::api::SpeedTestResponse& response, std::uint64_t generation) {
    const QString tag = QString::fromStdString(response.tag());
    bool isNumber = false;
    // The tag must be the node's id in digits: "42" is node 42, while "proxy" throws and so ends
    // the test for the remaining nodes.
    const std::int64_t id = tag.toLongLong(&isNumber);
    if (!isNumber) throw engine::AppError(QStringLiteral("the speed test answered for a node named \"%1\"").arg(tag));
    if (!isNewest(speedTests, id, generation)) co_return;
    speedTests.erase(id);

    // A speed test also gives a verdict: less than 1 byte per second counts as unusable and clears
    // the ping below.
    const std::int64_t ok = response.down() >= 1 ? 1 : -1;
    // A rate of 1310720 is 10485760 bits per second, which divided by 1024 twice gives 10.0.
    const double speed = response.down() * 8.0 / 1024 / 1024;  // bytes per second to Mbit/s
    changeShown(
        id,
        [&](db::OutboundHandler& h) {
            h.isSpeedTesting = false;
            h.speed = speed;
            h.ok = ok;
            if (ok < 0) h.ping = 0;
        },
        true);
    db::HandlerChanges changes;
    changes.ok = ok;
    changes.speed = speed;
    changes.speedTestTime = nowSeconds();
    if (ok < 0) changes.ping = 0;
    results().add(id, changes);
    // The core gets the unconverted rate. This comes last, since the Impl may be gone after the
    // wait; if it throws, the result is already shown and handed to the writer.
    co_await services.core.setOutboundHandlerSpeed(tag, response.down());
}

QCoro::Task<> NodeTests::populateCountries() {
    Impl& impl = *m_impl;
    ++impl.countryUpdates;
    impl.host.update([](NodeListState& state) { state.isUpdatingCountries = true; }, false);
    QList<db::OutboundHandler> rows;
    rows.reserve(impl.host.current().rows.size());
    for (const NodeRowPtr& row : impl.host.current().rows) rows.push_back(row->handler);

    const std::weak_ptr<int> alive = impl.alive;
    const std::optional<QString> failure = co_await impl.countries.run(std::move(rows));
    if (alive.expired()) co_return;
    if (failure) {
        logNodeTestFailure(QStringLiteral("populateCountry error"), *failure);
        if (const auto texts = impl.services.messages.localizations())
            impl.services.messages.showSnackBar(
                texts->text(QStringLiteral("更新地区失败"), QStringLiteral("Failed to update areas")), kAreasFailureDuration);
    }
    // With two runs overlapping, the first to end leaves 1 and the flag stays set; the second
    // leaves 0 and clears it.
    const bool stillUpdating = --impl.countryUpdates > 0;
    impl.host.update([&](NodeListState& state) { state.isUpdatingCountries = stillUpdating; }, false);
}

QCoro::Task<> NodeTests::updateCountry(QList<db::OutboundHandler> rows) {
    const std::weak_ptr<int> alive = m_impl->alive;
    const std::optional<QString> failure = co_await m_impl->countries.run(std::move(rows));
    if (alive.expired()) co_return;
    if (failure) logNodeTestFailure(QStringLiteral("updateCountry error"), *failure);
}

QCoro::Task<> NodeTests::updateMissingCountries() {
    Impl& impl = *m_impl;
    // After a subscription update every new node lacks a country: one lookup covers them all.
    if (impl.isUpdatingMissing) {
        // The caller is not kept waiting: the run under way does the work in another pass.
        impl.isMissingAskedAgain = true;
        co_return;
    }
    impl.isUpdatingMissing = true;
    const std::weak_ptr<int> alive = impl.alive;
    do {
        // Cleared before the pass's first wait, so a call that comes during any of its waits leads
        // to one more pass.
        impl.isMissingAskedAgain = false;
        QList<db::OutboundHandler> rows;
        QString failure;
        try {
            co_await impl.host.reloadShown();
            if (alive.expired()) co_return;
            db::HandlerFilter withoutCountry;
            withoutCountry.countryCode = QStringLiteral("");
            rows = co_await impl.services.repository.getHandlers(std::move(withoutCountry));
        } catch (const std::exception& e) {
            failure = engine::errorText(e);
        }
        if (alive.expired()) co_return;
        if (!failure.isNull()) {
            logNodeTestFailure(QStringLiteral("updateMissingCountries error"), failure);
            // In a do-while this jumps to the condition: a failed pass is repeated only if someone
            // asked again meanwhile.
            continue;
        }
        co_await updateCountry(std::move(rows));
        if (alive.expired()) co_return;
    } while (impl.isMissingAskedAgain);
    // The early returns skip this because the Impl, and the flag with it, is gone.
    impl.isUpdatingMissing = false;
}

} // namespace nodes
