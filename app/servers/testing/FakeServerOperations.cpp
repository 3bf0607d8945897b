#include "FakeServerOperations.h"

#include "Rows.h"

#include <utility>

namespace servers::testing {

QCoro::Task<> FakeServerOperations::passGate() {
    if (!m_gate) co_return;
    const std::shared_ptr<engine::SharedPromise<void>> gate = m_gate;
    co_await gate->wait();
}

void FakeServerOperations::holdGates() { m_gate = std::make_shared<engine::SharedPromise<void>>(); }

void FakeServerOperations::openGates() {
    if (auto gate = std::exchange(m_gate, nullptr)) gate->setValue();
}

QCoro::Task<core_api::ServerStream<x::api::MonitorServerResponse>> FakeServerOperations::monitorServer(
    db::SshServer server) {
    calls.push_back(QStringLiteral("monitor ") + server.name);
    co_await passGate();
    if (auto failure = std::exchange(failMonitor, std::nullopt)) throw *failure;
    OpenedStream opened{{}, std::make_shared<bool>(false)};
    streams.push_back(opened);
    // As over gRPC: a cancelled call reports the status "cancelled", code 1.
    auto cancel = [messages = opened.messages, cancelled = opened.cancelled] {
        *cancelled = true;
        messages.fail(engine::AppError(QStringLiteral("Cancelled"), 1));
    };
    co_return core_api::ServerStream<x::api::MonitorServerResponse>(opened.messages, std::move(cancel));
}

QCoro::Task<> FakeServerOperations::act(QString name, db::SshServer server) {
    calls.push_back(name + QStringLiteral(" ") + server.name);
    co_await passGate();
    if (auto failure = std::exchange(failAction, std::nullopt)) throw *failure;
}

QCoro::Task<> FakeServerOperations::restartServer(db::SshServer server) {
    return act(QStringLiteral("restart"), std::move(server));
}

QCoro::Task<> FakeServerOperations::shutdownServer(db::SshServer server) {
    return act(QStringLiteral("shutdown"), std::move(server));
}

x::api::MonitorServerResponse sample(unsigned cpu, unsigned usedMemory, unsigned totalMemory, unsigned usedDisk,
                                     unsigned totalDisk, unsigned outSpeed, unsigned inSpeed) {
    x::api::MonitorServerResponse s;
    s.set_cpu(cpu);
    s.set_usedmemory(usedMemory);
    s.set_totalmemory(totalMemory);
    s.set_useddisk(usedDisk);
    s.set_totaldisk(totalDisk);
    s.set_netoutspeed(outSpeed);
    s.set_netinspeed(inSpeed);
    return s;
}

} // namespace servers::testing
