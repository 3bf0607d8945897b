#pragma once

#include "ServerMonitorState.h"

#include "AppLocalizations.h"
#include "Rows.h"
#include "ServerStream.h"
#include "Stream.h"
#include "Subscription.h"

#include <QCoroTask>

#include <cstdint>
#include <memory>
#include <optional>

namespace engine {
class AppError;
}
namespace settings {
class SnackBarQueue;
}

namespace servers {

class ServerOperations;

// The live status of one server while its page is shown: one stream of samples at a time, a
// new start cancels the previous stream first. After close() nothing more is emitted.
class ServerMonitorController {
public:
    static inline const QString kStreamEndedText = QStringLiteral("连接断开");

    ServerMonitorController(db::SshServer server, ServerOperations& operations, settings::SnackBarQueue& snackBars);
    ~ServerMonitorController();
    ServerMonitorController(const ServerMonitorController&) = delete;
    ServerMonitorController& operator=(const ServerMonitorController&) = delete;

    void handle(StartServerMonitor);
    void handle(RetryServerMonitor);
    // Cancels the open stream silently; the controller stays quiet from then on.
    void close();
    // The language of the failures it shows.
    void setTexts(const settings::AppLocalizations& texts) { m_texts = texts; }

    const ServerMonitorState& state() const { return m_state; }
    // Replays the current state to a new subscriber.
    const engine::ReplayStream<ServerMonitorState>& states() const { return m_states; }
    bool isStreamOpen() const { return m_stream.has_value(); }

private:
    QCoro::Task<> start();
    void stop();
    void publish(ServerMonitorState state);
    void onSample(const x::api::MonitorServerResponse& sample);
    void onError(const engine::AppError& error);
    void onEnded();

    db::SshServer m_server;
    ServerOperations& m_operations;
    settings::SnackBarQueue& m_snackBars;
    settings::AppLocalizations m_texts{settings::Language::en};
    ServerMonitorState m_state;
    engine::ReplayStream<ServerMonitorState> m_states;
    std::optional<core_api::ServerStream<x::api::MonitorServerResponse>> m_stream;
    engine::Subscription m_messages;
    std::uint64_t m_ticket = 0;
    bool m_closed = false;
    // Lets a start that is still opening its stream find out the controller has gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace servers
