#include "ShotSeed.h"

#include "ShotClient.h"

#include "ClientServices.h"
#include "CoreRoutingPorts.h"
#include "LocalHttpServer.h"
#include "OutboundRepository.h"
#include "RouteModeActions.h"
#include "RouteModes.h"
#include "ServerRecords.h"
#include "ServerServices.h"
#include "SubscriptionController.h"

#include "RunTask.h"
#include "TestSupport.h"

#include <google/protobuf/text_format.h>

#include <cstdio>
#include <string>

namespace host {

namespace {

using namespace std::chrono_literals;

// A node as the table stores it; `text` is its outbound in the protobuf text format.
db::OutboundHandler node(const char* name, const std::string& text, const char* country, std::int64_t ping) {
    x::HandlerConfig config;
    if (!google::protobuf::TextFormat::ParseFromString(text, config.mutable_outbound()))
        std::fprintf(stderr, "the node %s does not parse\n", name);
    config.mutable_outbound()->set_tag(name);
    db::OutboundHandler row = db::newOutboundHandler(std::move(config));
    row.countryCode = QString::fromLatin1(country);
    row.ping = ping;
    row.ok = ping > 0 ? 1 : 0;
    return row;
}

const std::string kVmess = R"(address: "127.0.0.1" ports { from: 10443 to: 10443 }
    protocol { [type.googleapis.com/x.proxy.VmessClientConfig] { id: "b831381d-6324-4d53-ad4f-8cda48b30811" } }
    transport { websocket { path: "/ray" } tls { serverName: "cdn.example.com" } })";
const std::string kTrojan = R"(address: "127.0.0.1" ports { from: 10444 to: 10444 }
    protocol { [type.googleapis.com/x.proxy.TrojanClientConfig] { password: "p" } }
    transport { grpc { serviceName: "tunnel" } tls { serverName: "grpc.example.com" } })";
const std::string kShadowsocks = R"(address: "127.0.0.1" ports { from: 8388 to: 8388 }
    protocol { [type.googleapis.com/x.proxy.ShadowsocksClientConfig] { password: "p" cipherType: CHACHA20_POLY1305 } }
    transport { })";

bool fail(const char* what) {
    std::fprintf(stderr, "seeding the home failed: %s\n", what);
    return false;
}

} // namespace

bool seedHome(ShotClient& client) {
    ClientServices& services = client.services();
    db::OutboundRepository& repository = services.nodeRepository();
    try {
        for (const db::OutboundHandler& row :
             {node("Tokyo 01", kVmess, "JP", 86), node("香港 IPLC 02", kTrojan, "HK", 41),
              node("Frankfurt", kShadowsocks, "DE", 0)})
            engine::testing::runTask(repository.addHandlerToDefaultGroup(row));
        engine::testing::runTask(repository.addHandlersToGroup(
            {node("Work Singapore", kTrojan, "SG", 120), node("Work Seattle", kVmess, "US", 180)},
            QStringLiteral("Work")));

        routing::ConnectionRouteModeNotices notices(services.connectionController());
        routing::RouteModeActions modes(services.database(), notices, services.messages());
        const std::optional<routing::NewRouteModeChoice> mode =
            routing::NewRouteModeChoice{QStringLiteral("Gaming"), settings::DefaultRouteMode::white};
        if (!engine::testing::runTask(modes.add(mode))) return fail("the route mode");

        servers::SshServerSecrets secrets;
        secrets.port = 1;
        secrets.user = QStringLiteral("ops");
        secrets.password = QStringLiteral("pw");
        engine::testing::runTask(services.serverServices().records().addServer(
            QStringLiteral("Build box"), QStringLiteral("127.0.0.1"), db::AuthMethod::password, secrets));
    } catch (const std::exception& error) {
        return fail(error.what());
    }

    // Fetched by the core from loopback, as a user's subscription is.
    engine::testing::LocalHttpServer feed;
    feed.serve(QStringLiteral("/sub"), {200, QByteArray("trojan://secret@127.0.0.1:8443#Feed Osaka\n"
                                                        "trojan://secret@127.0.0.1:8444#Feed London\n"
                                                        "trojan://secret@127.0.0.1:8445#Feed 台北\n")});
    services.subscriptionController().handle(
        nodes::AddSubscription{QStringLiteral("Feed"), feed.url(QStringLiteral("/sub")).toString()});
    const bool fetched = engine::testing::processEventsUntil([&] {
        const auto stored = engine::testing::runTask(repository.findSubscriptionsByName(QStringLiteral("Feed")));
        if (stored.isEmpty()) return false;
        db::HandlerFilter filter;
        filter.subId = stored.first().id;
        return engine::testing::runTask(repository.getHandlers(filter)).size() == 3;
    }, 15s);
    return fetched || fail("the subscription");
}

} // namespace host
