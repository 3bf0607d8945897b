/*
 * Assembles a small run configuration for tests out of the settings, fresh ports and the
 * database's change count. A build reads the inbound mode and share switch first, then may wait on
 * the gate or throw, and fills the sections after that. hold() creates the gate and release()
 * opens it, both through m_gate, which a waiting build copies.
 */
#include "FakeRunConfigBuilder.h"

#include "AppDatabase.h"
#include "CoreConfigException.h"
#include "PortFinder.h"
#include "SettingsStore.h"
#include "SharedPromise.h"
#include "TunSection.h"

#include <sqlite3.h>

#include <utility>

namespace core::testing {

FakeRunConfigBuilder::FakeRunConfigBuilder(const settings::SettingsStore& settings, db::AppDatabase& database)
    : m_settings(settings), m_database(database) {}

FakeRunConfigBuilder::~FakeRunConfigBuilder() = default;

void FakeRunConfigBuilder::hold() { m_gate = std::make_shared<engine::SharedPromise<void>>(); }

// The member is cleared before the promise resolves, so later builds pass straight through.
// Without a held gate, or on a second call, nothing happens.
void FakeRunConfigBuilder::release() {
    if (auto gate = std::exchange(m_gate, nullptr)) gate->setValue();
}

QCoro::Task<std::string> FakeRunConfigBuilder::snapshotName() {
    // SQLite counts the rows this connection inserted, updated or deleted since it was opened;
    // three such rows give "snapshot-3".
    const int written =
        co_await m_database.run([](db::Connection& connection) { return sqlite3_total_changes(connection.handle()); });
    co_return "snapshot-" + std::to_string(written);
}

QCoro::Task<x::YxConfig> FakeRunConfigBuilder::buildRunConfig(std::optional<std::string> certificate) {
    ++builds;
    const bool systemProxy = m_settings.inboundMode() == settings::InboundMode::systemProxy;
    const bool share = m_settings.proxyShare();
    // The local copy keeps the promise alive while waiting, since release() drops the member's
    // reference. The share's address and port are read after the wait, unlike the two switches
    // above.
    if (auto gate = m_gate) co_await gate->wait();
    // The exchange uses the text up, so the build after this one succeeds unless failAlways is
    // set.
    if (auto text = std::exchange(failNext, std::nullopt)) throw CoreConfigException(*text);
    if (failAlways) throw CoreConfigException(*failAlways);

    SystemPortFinder ports;
    const auto free = ports.findFreePorts(4);
    x::YxConfig config;
    if (systemProxy) {
        auto* socks = config.mutable_inboundmanager()->add_handlers();
        socks->set_tag("socks");
        socks->set_address("127.0.0.1");
        socks->set_port(free[0]);
        auto* http = config.mutable_inboundmanager()->add_handlers();
        http->set_tag("http");
        http->set_address("127.0.0.1");
        http->set_port(free[1]);
        auto* proxy = config.mutable_sysproxy();
        proxy->set_httpproxyaddress("127.0.0.1");
        proxy->set_httpproxyport(free[1]);
        proxy->set_socksproxyaddress("127.0.0.1");
        proxy->set_socksproxyport(free[0]);
    } else {
        // The real section: the development core makes the adapter from it where it may.
        *config.mutable_tun() = buildTunSection(TunInputs{});
    }
    if (share) {
        auto* shared = config.mutable_inboundmanager()->add_handlers();
        shared->set_tag("proxyShare");
        shared->set_address(m_settings.proxyShareListenAddress().toStdString());
        shared->set_port(static_cast<std::uint32_t>(m_settings.proxyShareListenPort()));
    }
    auto* grpc = config.mutable_grpc();
    grpc->set_address("127.0.0.1");
    if (grpcPorts.empty()) {
        grpc->set_port(free[2]);
    } else {
        grpc->set_port(grpcPorts.front());
        grpcPorts.erase(grpcPorts.begin());
    }
    if (certificate) grpc->set_clientcert(*certificate);
    config.mutable_geo()->add_atomicdomainsets()->set_name(co_await snapshotName());
    for (const char* tag : {"代理", "my-selector"}) config.mutable_selectors()->add_selectors()->set_tag(tag);
    config.set_defaultnicmonitor(true);
    co_return config;
}

} // namespace core::testing
