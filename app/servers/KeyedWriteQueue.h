#pragma once

#include <QCoroTask>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>

namespace engine {
template <typename T>
class SharedPromise;
}

namespace servers {

// Runs the work given for one key strictly one after another, in the order it came, so a
// read-change-write of a secret never interleaves with another write of the same key. Work for
// other keys runs freely. UI thread only; the queue must outlive every task it returned.
class KeyedWriteQueue {
public:
    KeyedWriteQueue();
    ~KeyedWriteQueue();
    KeyedWriteQueue(const KeyedWriteQueue&) = delete;
    KeyedWriteQueue& operator=(const KeyedWriteQueue&) = delete;

    // The work's own error reaches this caller only; the next work for the key still runs.
    QCoro::Task<> run(QString key, std::function<QCoro::Task<>()> work);

private:
    QMap<QString, std::shared_ptr<engine::SharedPromise<void>>> m_tails;
};

} // namespace servers
