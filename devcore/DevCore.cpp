/*
 * Carries out the exported calls and the test operations on one shared object that holds at most
 * one API server and one core session. An exported call is journalled, waits its configured delay,
 * then takes m_lifecycle and may be answered by an injected failure instead of the real work.
 * m_lifecycle is held for a whole start or stop, while m_mutex covers just the moments when the
 * pointers are swapped or read; where both are needed, m_lifecycle is taken first. Certificates
 * link the calls: generateTls remembers a pair, and both starts look it up by the client
 * certificate in their config.
 */
#include "DevCore.h"

#include "ApiServer.h"
#include "CertificateFactory.h"
#include "CoreSession.h"
#include "MessageJson.h"
#include "SocketAddress.h"
#include "StartCheck.h"

#include "x/api/api.pb.h"
#include "x/clientgrpc/clientgrpc.pb.h"
#include "x/config.pb.h"
#include "x/tls/tls.pb.h"
#include "x/userlogger/userlogger.pb.h"

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>

namespace devcore {
namespace {

constexpr const char* configVariable = "XDEVCORE_CONFIG";

template <typename Message>
bool parse(Message& message, std::string_view bytes) {
    return message.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()));
}

} // namespace

DevCore& DevCore::instance() {
    // Initialisation of a local static runs once even when several threads make the first call;
    // the others wait until the constructor is done.
    static DevCore& core = *std::make_unique<DevCore>().release();  // deliberately never freed
    return core;
}

DevCore::DevCore() : m_gate(m_journal, m_controls) {
    // Done here because the constructor comes before any server this object starts, and libcurl
    // wants its global setup ahead of other use.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    if (const char* json = std::getenv(configVariable); json != nullptr && json[0] != '\0') {
        try {
            // A rejected value is only reported on stderr: apply changes nothing when it throws,
            // so the default controls stay in force.
            m_controls.apply(json);
        } catch (const std::invalid_argument& error) {
            std::fprintf(stderr, "devcore: %s: %s\n", configVariable, error.what());
        }
    }
}

// Defined here, where ApiServer and CoreSession are complete types; the header only declares them,
// and unique_ptr needs the full type to delete.
DevCore::~DevCore() = default;

std::string DevCore::generateTls(std::string& certificate) {
    m_journal.record("GenerateTls", nlohmann::json::object());
    waitDelay("GenerateTls");
    if (const auto failure = m_controls.takeFailure("GenerateTls")) return failure->message;
    TlsPair pair;
    try {
        pair = CertificateFactory::generate();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    // Without this a later start with this certificate would answer "unknown client certificate".
    // An injected failure returns earlier, so it leaves nothing to look up.
    m_certificates.remember(pair);
    x::tls::Certificate message;
    message.set_certificate(pair.certificatePem);
    message.set_key(pair.keyPem);
    certificate = message.SerializeAsString();
    return {};
}

std::string DevCore::startApiServer(std::string_view configBytes) {
    x::api::ApiServerConfig config;
    const bool parsed = parse(config, configBytes);
    // Input that does not parse is journalled by its size alone, for example {"invalid": 12}, and
    // is refused further down, after the delay and any injected failure.
    m_journal.record("StartApiServer", parsed ? MessageJson::redacted(config)
                                              : nlohmann::json{{"invalid", configBytes.size()}});
    waitDelay("StartApiServer");
    std::lock_guard lifecycle(m_lifecycle);
    // Taken before the other checks, so a counted failure is used up even when the config is
    // invalid or a server is already running.
    if (const auto failure = m_controls.takeFailure("StartApiServer")) return failure->message;
    if (!parsed) return "invalid ApiServerConfig";
    if (m_apiServer) return "api server already running";
    const auto address = splitHostPort(config.listenaddr());
    // The host is compared as text, so "localhost:8080" is refused although it usually names the
    // same interface.
    if (!address || address->host != "127.0.0.1")
        return "api server address must be 127.0.0.1:<port>, not \"" + config.listenaddr() + "\"";
    const auto identity = m_certificates.find(config.clientcert());
    if (!identity) return "unknown client certificate";
    try {
        // Built before m_mutex is taken, so stateJson and the other readers are not held up
        // meanwhile; m_lifecycle already keeps a second start out. If the constructor throws,
        // m_apiServer stays null and the call can be repeated.
        auto server = std::make_unique<ApiServer>(config.listenaddr(), *identity, m_controls, m_gate,
                                                    config.dbpath());
        std::lock_guard lock(m_mutex);
        m_apiServer = std::move(server);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return {};
}

std::string DevCore::stopApiServer() {
    m_journal.record("StopApiServer", nlohmann::json::object());
    waitDelay("StopApiServer");
    std::lock_guard lifecycle(m_lifecycle);
    if (const auto failure = m_controls.takeFailure("StopApiServer")) return failure->message;
    std::unique_ptr<ApiServer> server;
    {
        std::lock_guard lock(m_mutex);
        server = std::move(m_apiServer);
    }
    server.reset();  // outside m_mutex: the running calls may read the state while they end
    return {};
}

std::string DevCore::start(std::string_view configBytes, ExitCallback onExit) {
    x::YxConfig config;
    const bool parsed = parse(config, configBytes);
    m_journal.record("Start", parsed ? MessageJson::redacted(config)
                                     : nlohmann::json{{"invalid", configBytes.size()}});
    waitDelay("Start");
    std::lock_guard lifecycle(m_lifecycle);
    // Unlike in startApiServer, this check precedes takeFailure: a Start refused because a core is
    // running does not use up a counted failure.
    if (m_session) return "core already running";
    if (const auto failure = m_controls.takeFailure("Start")) return failure->message;
    if (!parsed) return "invalid YxConfig";
    if (auto fault = checkStartConfig(config, m_controls); !fault.empty()) return fault;
    const auto identity = m_certificates.find(config.grpc().clientcert());
    if (!identity) return "unknown client certificate";
    try {
        auto session = std::make_unique<CoreSession>(config, *identity, m_controls, m_gate);
        std::lock_guard lock(m_mutex);
        // Session and callback change under one lock, so exitWhileStopping and triggerExit find
        // the callback that belongs to the session.
        m_session = std::move(session);
        m_onExit = onExit;
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return {};
}

std::string DevCore::stop() {
    m_journal.record("Stop", nlohmann::json::object());
    waitDelay("Stop");
    std::lock_guard lifecycle(m_lifecycle);
    // An injected failure leaves the core running, and an exit text set for Stop stays in place
    // for a later call.
    if (const auto failure = m_controls.takeFailure("Stop")) return failure->message;
    // Must come before the session is moved out below, which also clears m_onExit; afterwards
    // there would be no callback left to call.
    if (const auto text = m_controls.takeExitDuringStop()) exitWhileStopping(*text);
    std::unique_ptr<CoreSession> session;
    {
        std::lock_guard lock(m_mutex);
        session = std::move(m_session);
        m_onExit = nullptr;
    }
    // The local session is destroyed before the m_lifecycle guard declared above it, so a waiting
    // Start goes on only once the old session has released its inbounds.
    if (session) session->stop();
    return {};
}

std::string DevCore::configure(const std::string& json) {
    try {
        m_controls.apply(json);
    } catch (const std::invalid_argument& error) {
        return error.what();
    }
    return {};
}

std::string DevCore::triggerExit(const std::string& text) {
    // Locals are destroyed in reverse order, so being declared first makes this the last to go. An
    // earlier callback may itself be waiting for m_lifecycle, for instance in Stop; joining it
    // with the lock held would deadlock.
    std::jthread previous;  // joined after the locks are released
    std::lock_guard lifecycle(m_lifecycle);
    std::unique_ptr<CoreSession> session;
    ExitCallback onExit = nullptr;
    {
        std::lock_guard lock(m_mutex);
        if (!m_session) return "core not running";
        session = std::move(m_session);
        onExit = std::exchange(m_onExit, nullptr);
    }
    session->stop();
    // The session is gone before the callback thread starts, so a receiver that asks for the state
    // finds no core of this run.
    session.reset();
    if (onExit == nullptr) return {};
    // The callback comes from a thread of the library's own, as a real core's exit would.
    char* exitText = m_allocations.text(text);
    previous = std::move(m_exitThread);
    m_exitThread = std::jthread([onExit, exitText] { onExit(exitText); });
    ++m_exitCalls;
    return {};
}

void DevCore::exitWhileStopping(const std::string& text) {
    ExitCallback onExit = nullptr;
    {
        std::lock_guard lock(m_mutex);
        if (m_session) onExit = m_onExit;
    }
    // No callback, no allocation: the text is freed by the receiver, so without one it would stay
    // outstanding.
    if (onExit == nullptr) return;
    char* exitText = m_allocations.text(text);
    ++m_exitCalls;
    std::jthread exitThread([onExit, exitText] { onExit(exitText); });
    // Joined while the caller, stop(), holds m_lifecycle but not m_mutex: the callback can read
    // the state, and Stop goes on only after it has returned.
    exitThread.join();
}

std::string DevCore::pushCommunicate(std::string_view bytes) {
    return pushTo(true, bytes);
}

std::string DevCore::pushUserLog(std::string_view bytes) {
    return pushTo(false, bytes);
}

std::string DevCore::generateUserLog(const std::string& planJson) {
    UserLogPlan plan;
    try {
        plan = UserLogPlan::fromJson(planJson);
    } catch (const std::invalid_argument& error) {
        return error.what();
    }
    std::lock_guard lock(m_mutex);
    if (!m_session) return "core not running";
    m_session->generateUserLog(plan);
    return {};
}

std::string DevCore::pushTo(bool communicate, std::string_view bytes) {
    if (communicate) {
        x::clientgrpc::CommunicateMessage message;
        if (!parse(message, bytes)) return "invalid CommunicateMessage";
    } else {
        x::userlogger::UserLogMessage message;
        if (!parse(message, bytes)) return "invalid UserLogMessage";
    }
    std::lock_guard lock(m_mutex);
    if (!m_session) return "core not running";
    MessageHub& hub = communicate ? m_session->communicate() : m_session->userLog();
    // The message was parsed only to check it; the caller's own bytes are sent, not a
    // re-serialised copy. m_mutex is held throughout, so the session cannot be moved out while its
    // hub is in use.
    if (hub.publish(std::string(bytes)) == 0)
        return communicate ? "no open Communicate stream" : "no open UserLogStream";
    return {};
}

std::string DevCore::journalJson() const {
    return m_journal.toJson().dump();
}

std::string DevCore::stateJson() const {
    using nlohmann::json;
    std::lock_guard lock(m_mutex);
    json api = nullptr;
    std::optional<bool> lastYxStatus;
    if (m_apiServer) {
        api = json{{"address", m_apiServer->address()}, {"port", m_apiServer->port()}};
        lastYxStatus = m_apiServer->lastYxStatus();
    }
    return json{{"apiServer", std::move(api)},
                {"lastYxStatus", lastYxStatus ? json(*lastYxStatus) : json(nullptr)},
                {"core", m_session ? m_session->stateJson() : json(nullptr)},
                {"certificates", m_certificates.size()},
                {"outstandingAllocations", m_allocations.outstanding()},
                {"exitCalls", m_exitCalls.load()},
                {"maxInFlight", m_gate.maxInFlight()},
                {"inFlight", m_gate.inFlight()}}
        .dump();
}

std::string DevCore::geoDigest() const {
    std::lock_guard lock(m_mutex);
    return m_session ? m_session->geoDigest() : std::string();
}

std::int64_t DevCore::geoChanges() const {
    std::lock_guard lock(m_mutex);
    return m_session ? m_session->geoChanges() : -1;
}

void DevCore::reset() {
    std::jthread previous;
    std::lock_guard lifecycle(m_lifecycle);
    std::unique_ptr<CoreSession> session;
    std::unique_ptr<ApiServer> apiServer;
    {
        std::lock_guard lock(m_mutex);
        session = std::move(m_session);
        apiServer = std::move(m_apiServer);
        m_onExit = nullptr;
    }
    // Both servers go before the shared parts are cleared, since they work with m_controls and
    // m_gate, and a call still ending could otherwise add to the fresh journal. onExit is not
    // called for a core ended this way.
    session.reset();
    apiServer.reset();
    previous = std::move(m_exitThread);
    m_exitCalls = 0;
    m_controls.clear();
    m_journal.clear();
    m_gate.clear();
    m_certificates.clear();
}

// Exports call this before taking m_lifecycle, so a delayed Start does not block a Stop made
// meanwhile, and calls may take effect in another order than the journal shows.
void DevCore::waitDelay(const char* name) const {
    const auto delay = m_controls.delay(name);
    if (delay.count() > 0) std::this_thread::sleep_for(delay);
}

} // namespace devcore
