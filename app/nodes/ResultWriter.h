#pragma once

#include "Subscription.h"

#include <QCoroTask>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace db {
class OutboundRepository;
struct HandlerChanges;
} // namespace db
namespace engine {
class Clock;
}

namespace nodes {

// Stores the results of node tests in batches: the changes of one node merge, and what came
// within 100 ms is written in one transaction, in the order it came. A failed batch is logged and
// its listeners learn which nodes it held. UI thread only.
class ResultWriter {
public:
    static constexpr std::chrono::milliseconds kBatchInterval{100};
    using FailureListener = std::function<void(const std::vector<std::int64_t>& ids)>;

    ResultWriter(db::OutboundRepository& repository, engine::Clock& clock);
    // What is still queued is written, without waiting.
    ~ResultWriter();
    ResultWriter(const ResultWriter&) = delete;
    ResultWriter& operator=(const ResultWriter&) = delete;

    void add(std::int64_t id, const db::HandlerChanges& changes);
    // add, then resumes once the batch is stored; throws when it failed.
    QCoro::Task<> write(std::int64_t id, db::HandlerChanges changes);
    // Writes what is queued at once and resumes when it and every batch before it are stored;
    // throws when the last of them failed.
    QCoro::Task<> flush();

    [[nodiscard]] engine::Subscription onFailure(FailureListener listener);

    std::size_t queued() const;

private:
    struct State;
    // Sends what is queued; never throws: a failure is logged, told to the listeners and kept in
    // the batch's promise for those who wait.
    static QCoro::Task<> sendBatch(std::shared_ptr<State> state);
    static QCoro::Task<> flushLater(std::shared_ptr<State> state);

    // Shared with the timer and the batches on their way, which may end after the writer.
    std::shared_ptr<State> m_state;
};

} // namespace nodes
