#include "CoreWorkerClient.h"

#include "AppError.h"
#include "CoreWorker.h"
#include "Executor.h"
#include "SharedPromise.h"

#include "x/config.pb.h"

#include <system_error>

namespace core {

// The UI end of the worker's replies. The worker posts every reply to the UI thread, where the
// mailbox hands it on until it is closed; after that replies are dropped, so a worker that
// outlives its client never reaches freed objects.
struct CoreWorkerClient::Mailbox {
    bool closed = false;
    CoreWorkerClient* client = nullptr;
    engine::SharedPromise<void> handshake;

    void onReply(const CoreWorkerReply& reply) {
        if (closed) return;
        if (std::holds_alternative<CoreWorkerReady>(reply)) {
            handshake.setValue();
        } else if (const auto* failed = std::get_if<CoreWorkerLoadFailed>(&reply)) {
            closed = true;
            handshake.setError(engine::AppError(failed->error));
        } else if (client) {
            if (const auto* result = std::get_if<CoreWorkerResult>(&reply)) client->onResult(*result);
            else if (const auto* notice = std::get_if<CoreExitNotice>(&reply)) client->onExitNotice(notice->text);
        }
    }
};

QCoro::Task<std::unique_ptr<CoreWorkerClient>> CoreWorkerClient::spawn(
    std::shared_ptr<const CoreLibraryLoader> loader, ExitHandler exitHandler) {
    auto mailbox = std::make_shared<Mailbox>();
    auto sink = [mailbox](CoreWorkerReply reply) {
        engine::postToUi([mailbox, reply = std::move(reply)] { mailbox->onReply(reply); });
    };
    std::unique_ptr<CoreWorker> worker;
    QString startError;
    try {
        worker = std::make_unique<CoreWorker>(std::move(loader), std::move(sink));
    } catch (const std::system_error& e) {
        startError = QStringLiteral("cannot start the core worker: ") + QString::fromLocal8Bit(e.what());
    }
    if (!worker) {
        mailbox->closed = true;
        throw engine::AppError(startError);
    }
    co_await mailbox->handshake.wait();  // a load failure throws here; the worker has ended
    auto client = std::make_unique<CoreWorkerClient>(Key{}, mailbox, std::move(worker),
                                                     std::move(exitHandler));
    co_return client;
}

CoreWorkerClient::CoreWorkerClient(Key, std::shared_ptr<Mailbox> mailbox,
                                   std::unique_ptr<CoreWorker> worker, ExitHandler exitHandler)
    : m_mailbox(std::move(mailbox)), m_worker(std::move(worker)), m_exitHandler(std::move(exitHandler)) {
    m_mailbox->client = this;
}

CoreWorkerClient::~CoreWorkerClient() {
    shutdown();
    m_mailbox->client = nullptr;
}

QCoro::Task<> CoreWorkerClient::sendConfig(const x::YxConfig& config) {
    return send(StartCoreRequest{0, config.SerializeAsString()});
}

QCoro::Task<> CoreWorkerClient::stop() {
    return send(StopCoreRequest{});
}

QCoro::Task<> CoreWorkerClient::send(CoreWorkerRequest request) {
    if (m_closed) throw engine::AppError(QString::fromLatin1(kWorkerClosedError));
    const std::int64_t id = m_nextId++;
    std::visit(
        [id](auto& r) {
            if constexpr (requires { r.id; }) r.id = id;
        },
        request);
    auto completion = std::make_shared<engine::SharedPromise<void>>();
    m_pending.emplace(id, completion);
    m_worker->post(std::move(request));
    // Only the completion is used from here on: this client may be gone when it resumes.
    co_await completion->wait();
}

void CoreWorkerClient::onResult(const CoreWorkerResult& result) {
    const auto found = m_pending.find(result.id);
    if (found == m_pending.end()) return;
    const Completion completion = found->second;
    m_pending.erase(found);
    if (result.error) completion->setError(engine::AppError(*result.error));
    else completion->setValue();
}

void CoreWorkerClient::onExitNotice(const QString& text) {
    // The handler may shut this client down; nothing of it is used afterwards.
    const ExitHandler handler = m_exitHandler;
    if (handler) handler(text);
}

void CoreWorkerClient::shutdown() {
    if (m_closed) return;
    m_closed = true;
    m_worker->post(ShutdownWorker{});
    m_mailbox->closed = true;
    auto pending = std::move(m_pending);
    m_pending.clear();
    for (auto& entry : pending)
        entry.second->setError(engine::AppError(QString::fromLatin1(kWorkerShutDownError)));
}

} // namespace core
