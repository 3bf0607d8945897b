#include "RecordingLogSharing.h"

#include "AppError.h"

namespace shell::testing {

QCoro::Task<> RecordingLogSharing::initLogging() { return record(QStringLiteral("init")); }

QCoro::Task<> RecordingLogSharing::disableLogging() { return record(QStringLiteral("disable")); }

void RecordingLogSharing::release() {
    if (m_held) m_held->setValue();
    m_held.reset();
}

QCoro::Task<> RecordingLogSharing::record(QString call) {
    calls.append(call);
    // The failure is decided when the call is made, as a real one fails on what it found then.
    const std::optional<QString> failure = failWith;
    if (std::shared_ptr<engine::SharedPromise<>> gate = std::exchange(m_gate, nullptr)) {
        m_held = gate;
        co_await gate->wait();
    }
    if (failure) throw engine::AppError(*failure);
}

} // namespace shell::testing
