#include "ServerMonitorController.h"

#include "AppError.h"
#include "Detach.h"
#include "HostKeyMismatch.h"
#include "Log.h"
#include "ServerOperations.h"
#include "SnackBarQueue.h"

#include <google/protobuf/util/message_differencer.h>

namespace servers {
namespace {

constexpr int kCancelledCode = 1;

bool isCancellation(const engine::AppError& error) { return error.code() == kCancelledCode; }

bool isLive(const ServerMonitorState& state) { return !std::holds_alternative<ServerMonitorFailed>(state); }

} // namespace

bool ServerMonitorData::operator==(const ServerMonitorData& other) const {
    return google::protobuf::util::MessageDifferencer::Equals(sample, other.sample);
}

ServerMonitorController::ServerMonitorController(db::SshServer server, ServerOperations& operations,
                                                 settings::SnackBarQueue& snackBars)
    : m_server(std::move(server)), m_operations(operations), m_snackBars(snackBars),
      m_state(ServerMonitorConnecting{}), m_states(ServerMonitorState(ServerMonitorConnecting{})) {}

ServerMonitorController::~ServerMonitorController() {
    close();
    *m_alive = false;
}

void ServerMonitorController::handle(StartServerMonitor) { engine::detach(start(), QStringLiteral("server status")); }

void ServerMonitorController::handle(RetryServerMonitor) { handle(StartServerMonitor{}); }

void ServerMonitorController::close() {
    if (m_closed) return;
    stop();
    m_closed = true;
}

void ServerMonitorController::stop() {
    ++m_ticket;
    // The subscription goes first, so the end that the cancel causes reaches nobody.
    m_messages = {};
    if (m_stream) m_stream->cancel();
    m_stream.reset();
}

void ServerMonitorController::publish(ServerMonitorState state) {
    if (m_closed) return;
    m_state = state;
    m_states.push(std::move(state));
}

QCoro::Task<> ServerMonitorController::start() {
    if (m_closed) co_return;
    publish(ServerMonitorConnecting{});
    stop();
    const std::uint64_t ticket = m_ticket;
    const std::weak_ptr<bool> alive = m_alive;
    std::optional<engine::AppError> failure;
    std::optional<core_api::ServerStream<x::api::MonitorServerResponse>> opened;
    try {
        opened.emplace(co_await m_operations.monitorServer(m_server));
    } catch (const engine::AppError& error) {
        failure = error;
    } catch (const std::exception& error) {
        failure = engine::AppError(engine::errorText(error));
    }
    if (alive.expired()) {
        if (opened) opened->cancel();
        co_return;
    }
    if (failure) {
        if (ticket == m_ticket && !m_closed) onError(*failure);
        co_return;
    }
    // Closed or started again while this stream was opening: nobody wants it.
    if (m_closed || ticket != m_ticket) {
        opened->cancel();
        co_return;
    }
    m_stream = std::move(opened);
    m_messages = m_stream->messages().subscribe([this](const x::api::MonitorServerResponse& s) { onSample(s); },
                                                [this](const engine::AppError& e) { onError(e); },
                                                [this] { onEnded(); });
}

void ServerMonitorController::onSample(const x::api::MonitorServerResponse& sample) {
    if (isLive(m_state)) publish(ServerMonitorData{sample});
}

void ServerMonitorController::onError(const engine::AppError& error) {
    if (isCancellation(error) || m_closed) return;
    m_snackBars.showSnackBar(serverFailureText(
        m_texts, m_texts.text(QStringLiteral("无法读取服务器状态"), QStringLiteral("Cannot read the server's status")), error));
    engine::logError(QStringLiteral("server status error"), error);
    if (!isLive(m_state)) return;
    stop();
    publish(ServerMonitorFailed{error.text()});
}

void ServerMonitorController::onEnded() {
    m_messages = {};
    m_stream.reset();
    publish(ServerMonitorFailed{kStreamEndedText});
}

} // namespace servers
