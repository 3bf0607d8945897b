/*
 * Builds one run of the core from its config and takes it down again. The control service shares
 * both message hubs with the session and the loopback server runs on top of that service, so the
 * hubs and the service exist before the server and outlive it. stop() ends the parts in a fixed
 * order, and because the destructor calls it too, it must bear running twice.
 */
#include "CoreSession.h"

#include "Controls.h"
#include "MessageJson.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace devcore {
namespace {

// The core's log files are not opened for real: a line in each shows the paths in use, and
// the process's stderr stays where the tests can read it.
bool appendStartLine(const std::string& path) {
    // Append mode keeps the lines of earlier runs. A path that cannot be opened gives false, which
    // stateJson reports as "written", and the session starts all the same.
    std::ofstream file(path, std::ios::app);
    file << "devcore started\n";
    return static_cast<bool>(file);
}

// A resolver set in the controls wins, and resolv.conf is then not read; a file that cannot be
// opened counts as empty text.
std::optional<SocketAddress> systemResolver(const Controls& controls) {
    if (auto resolver = controls.systemResolver()) return resolver;
    std::ifstream file("/etc/resolv.conf");
    std::stringstream text;
    text << file.rdbuf();
    return resolverOfResolvConf(text.str());
}

} // namespace

CoreSession::CoreSession(const x::YxConfig& config, const TlsPair& identity, Controls& controls,
                         RpcGate& gate)
    : m_config(config),
      m_service(std::make_unique<ControlService>(LiveState::start(config), m_communicate,
                                                 m_userLog, controls, gate)) {
    // An exception from here on skips ~CoreSession, so stop() does not run; the members built so
    // far are cleaned up by their own destructors.
    if (config.has_tun() && controls.tunAdapter()) {
        const auto& device = config.tun().device();
        m_tun = std::make_unique<TunAdapter>(TunAdapterSettings{device.name(), device.cidr4(), device.cidr6(), device.mtu()});
        std::vector<std::string> dns(device.dns4().begin(), device.dns4().end());
        dns.insert(dns.end(), device.dns6().begin(), device.dns6().end());
        // Without a resolver the adapter still comes up; its queries go unanswered.
        if (const auto resolver = systemResolver(controls))
            m_dnsRelay = std::make_unique<TunDnsRelay>(m_tun->fd(), dns, *resolver);
    }
    m_server = std::make_unique<LoopbackServer>("127.0.0.1:" + std::to_string(config.grpc().port()),
                                                identity, config.grpc().clientcert(), *m_service);
    for (const std::string& path :
         {config.redirectstderr(), config.log().filepath(), config.log().uploadlogfilepath()}) {
        if (!path.empty()) m_logFiles.emplace_back(path, appendStartLine(path));
    }
}

CoreSession::~CoreSession() {
    stop();
}

void CoreSession::generateUserLog(const UserLogPlan& plan) {
    // Assigning alone would construct the new generator while the old one still exists, both with
    // m_userLog to send to.
    m_userLogGenerator.reset();
    m_userLogGenerator = std::make_unique<UserLogGenerator>(m_userLog, plan);
}

void CoreSession::stop() {
    // The generator sends to m_userLog, so it goes before that hub closes.
    m_userLogGenerator.reset();
    m_communicate.close();
    m_userLog.close();
    if (m_server) m_server->shutdown();
    m_dnsRelay.reset();
    m_tun.reset();
}

std::string CoreSession::geoDigest() const { return m_service->geoDigest(); }

std::int64_t CoreSession::geoChanges() const { return m_service->geoChanges(); }

nlohmann::json CoreSession::stateJson() const {
    using nlohmann::json;
    json logFiles = json::array();
    for (const auto& [path, written] : m_logFiles)
        logFiles.push_back({{"path", path}, {"written", written}});
    return json{{"mode", m_config.has_tun() ? "tun" : "sysProxy"},
                {"grpcPort", m_server ? m_server->port() : 0},
                {"config", MessageJson::redacted(m_config)},
                {"streams",
                 {{"communicate", m_communicate.openStreams()}, {"userLog", m_userLog.openStreams()}}},
                {"logFiles", std::move(logFiles)},
                {"userLogGenerator", m_userLogGenerator ? m_userLogGenerator->stateJson() : json(nullptr)},
                {"live", m_service->stateJson()}};
}

} // namespace devcore
