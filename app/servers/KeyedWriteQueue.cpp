#include "KeyedWriteQueue.h"

#include "SharedPromise.h"

#include <exception>

namespace servers {

KeyedWriteQueue::KeyedWriteQueue() = default;
KeyedWriteQueue::~KeyedWriteQueue() = default;

QCoro::Task<> KeyedWriteQueue::run(QString key, std::function<QCoro::Task<>()> work) {
    const std::shared_ptr<engine::SharedPromise<void>> previous = m_tails.value(key);
    const auto mine = std::make_shared<engine::SharedPromise<void>>();
    m_tails.insert(key, mine);
    // A queued run only ever finishes with a value, so waiting for it never throws.
    if (previous) co_await previous->wait();

    std::exception_ptr failure;
    try {
        co_await work();
    } catch (...) {
        failure = std::current_exception();
    }
    mine->setValue();
    if (m_tails.value(key) == mine) m_tails.remove(key);
    if (failure) std::rethrow_exception(failure);
}

} // namespace servers
