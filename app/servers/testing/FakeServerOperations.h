#pragma once

#include "ServerOperations.h"

#include "AppError.h"
#include "SharedPromise.h"
#include "Stream.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace servers::testing {

// Server operations that record each call and hand out streams the test feeds. A held gate
// keeps a call waiting until the test opens it; a set failure makes the next call throw.
class FakeServerOperations final : public ServerOperations {
public:
    struct OpenedStream {
        engine::Stream<x::api::MonitorServerResponse> messages;
        std::shared_ptr<bool> cancelled;
    };

    QCoro::Task<core_api::ServerStream<x::api::MonitorServerResponse>> monitorServer(db::SshServer server) override;
    QCoro::Task<> restartServer(db::SshServer server) override;
    QCoro::Task<> shutdownServer(db::SshServer server) override;

    // Opens every call waiting at a gate; later calls do not wait.
    void openGates();
    void holdGates();

    std::vector<QString> calls;
    std::vector<OpenedStream> streams;
    std::optional<engine::AppError> failMonitor;
    std::optional<engine::AppError> failAction;

private:
    QCoro::Task<> passGate();
    QCoro::Task<> act(QString name, db::SshServer server);

    std::shared_ptr<engine::SharedPromise<void>> m_gate;
};

x::api::MonitorServerResponse sample(unsigned cpu, unsigned usedMemory, unsigned totalMemory, unsigned usedDisk,
                                     unsigned totalDisk, unsigned outSpeed, unsigned inSpeed);

} // namespace servers::testing
