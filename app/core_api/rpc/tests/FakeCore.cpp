#include "FakeCore.h"

#include "ApiClient.h"
#include "RpcFixture.h"
#include "TestCertificate.h"

#include <grpcpp/generic/async_generic_service.h>
#include <grpcpp/security/server_credentials.h>
#include <grpcpp/server.h>
#include <grpcpp/server_builder.h>
#include <grpcpp/support/byte_buffer.h>

#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>

namespace core_api::testing {

namespace {
class CallReactor;
}

struct FakeCore::State {
    // One lock for all calls. Recursive because gRPC may run a reaction inline at the end of
    // StartWrite() or Finish(), on the thread that holds it.
    mutable std::recursive_mutex mutex;
    std::map<std::string, Script> scripts;
    std::vector<RecordedCall> calls;
    std::set<CallReactor*> held;
    int cancelled = 0;

    std::unique_ptr<grpc::CallbackGenericService> service;
    std::unique_ptr<grpc::Server> server;
};

namespace {

std::string bytesOf(const grpc::ByteBuffer& buffer) {
    std::vector<grpc::Slice> slices;
    buffer.Dump(&slices);
    std::string bytes;
    for (const auto& slice : slices)
        bytes.append(reinterpret_cast<const char*>(slice.begin()), slice.size());
    return bytes;
}

grpc::ByteBuffer bufferOf(const std::string& bytes) {
    grpc::Slice slice(bytes);
    return grpc::ByteBuffer(&slice, 1);
}

// One call. Every step runs under the state's lock; after Finish() the reactor may be gone,
// so Finish() is always the last thing a step does.
class CallReactor final : public grpc::ServerGenericBidiReactor {
public:
    CallReactor(FakeCore::State& state, std::string path)
        : m_state(state), m_path(std::move(path)) {
        StartRead(&m_in);
    }

    void OnReadDone(bool ok) override {
        std::lock_guard lock(m_state.mutex);
        if (!ok) return finish(grpc::Status(grpc::StatusCode::INTERNAL, "no request"));
        m_state.calls.push_back({m_path, bytesOf(m_in)});
        const auto found = m_state.scripts.find(m_path);
        m_script = found != m_state.scripts.end() ? found->second
                                                  : Script{{std::string()}, grpc::Status::OK};
        proceed();
    }

    void OnWriteDone(bool ok) override {
        std::lock_guard lock(m_state.mutex);
        if (!ok) return finish(grpc::Status::CANCELLED);
        proceed();
    }

    void OnCancel() override {
        std::lock_guard lock(m_state.mutex);
        ++m_state.cancelled;
        finish(grpc::Status::CANCELLED);
    }

    void OnDone() override {
        {
            std::lock_guard lock(m_state.mutex);
            m_state.held.erase(this);
        }
        // gRPC hands each reactor back exactly once, here.
        std::unique_ptr<CallReactor> self(this);
    }

    void release() { finish(m_script.status); }

private:
    void proceed() {
        if (m_finished) return;
        if (m_next < m_script.replies.size()) {
            m_out = bufferOf(m_script.replies[m_next++]);
            return StartWrite(&m_out);
        }
        if (m_script.hold) {
            m_state.held.insert(this);
            return;
        }
        finish(m_script.status);
    }

    void finish(grpc::Status status) {
        if (m_finished) return;
        m_finished = true;
        m_state.held.erase(this);
        Finish(std::move(status));
    }

    FakeCore::State& m_state;
    std::string m_path;
    grpc::ByteBuffer m_in;
    grpc::ByteBuffer m_out;
    Script m_script;
    std::size_t m_next = 0;
    bool m_finished = false;
};

// gRPC runs callbacks on a completion queue that it shares while any channel or server of the
// process uses one, and drops once the last goes. Tests make and drop both many times a
// second, and gRPC 1.51 sometimes aborts when that queue is dropped and made again in quick
// succession. The application keeps its channel for the whole run; here one channel that has
// made a callback call keeps the queue.
void keepCallbackQueue() {
    static const std::shared_ptr<grpc::Channel> keeper = [] {
        auto channel = createCoreChannel(makeTestCertificate(), 1);
        ApiClient api(channel);
        (void)errorOf(api.updateYxStatus({}));  // nothing listens on port 1: fails at once
        return channel;
    }();
}

class GenericService final : public grpc::CallbackGenericService {
public:
    explicit GenericService(FakeCore::State& state) : m_state(state) {}

    grpc::ServerGenericBidiReactor* CreateReactor(
        grpc::GenericCallbackServerContext* context) override {
        return std::make_unique<CallReactor>(m_state, context->method()).release();
    }

private:
    FakeCore::State& m_state;
};

} // namespace

FakeCore::FakeCore(const CertificatePair& serverPair,
                   const std::string& trustedClientCertificatePem)
    : m_state(std::make_unique<State>()) {
    keepCallbackQueue();
    std::shared_ptr<grpc::ServerCredentials> credentials = grpc::InsecureServerCredentials();
    if (!serverPair.certificatePem.empty()) {
        grpc::SslServerCredentialsOptions tls(GRPC_SSL_REQUEST_AND_REQUIRE_CLIENT_CERTIFICATE_AND_VERIFY);
        tls.pem_root_certs = trustedClientCertificatePem;
        tls.pem_key_cert_pairs.push_back({serverPair.privateKeyPem, serverPair.certificatePem});
        credentials = grpc::SslServerCredentials(tls);
    }

    m_state->service = std::make_unique<GenericService>(*m_state);
    int port = 0;
    grpc::ServerBuilder builder;
    builder.AddListeningPort("127.0.0.1:0", credentials, &port);
    builder.RegisterCallbackGenericService(m_state->service.get());
    m_state->server = builder.BuildAndStart();
    if (!m_state->server || port == 0) throw std::runtime_error("fake core did not start");
    m_port = static_cast<quint16>(port);
}

FakeCore::~FakeCore() {
    // Held calls are cancelled at once; Shutdown returns when every reactor is done.
    m_state->server->Shutdown(std::chrono::system_clock::now());
    m_state->server->Wait();
}

void FakeCore::script(const std::string& path, Script script) {
    std::lock_guard lock(m_state->mutex);
    m_state->scripts[path] = std::move(script);
}

std::vector<RecordedCall> FakeCore::calls() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->calls;
}

int FakeCore::heldCalls() const {
    std::lock_guard lock(m_state->mutex);
    return static_cast<int>(m_state->held.size());
}

int FakeCore::cancelledCalls() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->cancelled;
}

void FakeCore::releaseHeld() {
    std::lock_guard lock(m_state->mutex);
    const std::vector<CallReactor*> held(m_state->held.begin(), m_state->held.end());
    for (CallReactor* call : held) call->release();
}

} // namespace core_api::testing
