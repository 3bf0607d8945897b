#include "NodeFixtures.h"

#include "AnyPacking.h"
#include "AppDatabase.h"
#include "Schema.h"

#include "x/proxy/proxy.pb.h"

#include <sqlite3.h>

#include <stdexcept>

namespace bench {

std::vector<db::OutboundHandler> makeNodes(int count) {
    std::vector<db::OutboundHandler> nodes;
    nodes.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        x::HandlerConfig config;
        auto* outbound = config.mutable_outbound();
        outbound->set_tag("node-" + std::to_string(i) + " Tokyo premium");
        outbound->set_address("198.51." + std::to_string(i / 250) + "." + std::to_string(i % 250));
        outbound->set_port(static_cast<std::uint32_t>(443 + i % 100));
        outbound->mutable_transport()->mutable_tls()->set_servername("edge" + std::to_string(i) + ".example.com");
        x::proxy::VlessClientConfig vless;
        vless.set_id("b831381d-6324-4d53-ad4f-8cda48b3" + std::to_string(10000 + i));
        vless.set_flow("xtls-rprx-vision");
        *outbound->mutable_protocol() = core_api::pack(vless);
        auto node = db::newOutboundHandler(std::move(config));
        node.countryCode = QStringLiteral("JP");
        nodes.push_back(std::move(node));
    }
    return nodes;
}

void rawExec(sqlite3* connection, const char* sql) {
    if (sqlite3_exec(connection, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(connection));
}

Databases::Databases() {
    db::DatabaseEnvironment env = db::standardEnvironment(oursDir.path());
    const QString cache = oursDir.path();
    env.cacheDirectory = [cache] { return cache; };
    ours = std::make_unique<db::AppDatabase>(oursDir.path(), env);

    const QByteArray path = rawDir.filePath("raw.sqlite").toUtf8();
    // Opened as the database layer opens its connection: one thread, no connection mutex.
    if (sqlite3_open_v2(path.constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
        throw std::runtime_error("raw open failed");
    for (const auto* table : db::allTableSpecs()) {
        rawExec(raw, table->createStatement().toUtf8().constData());
        for (const auto& index : table->indexStatements()) rawExec(raw, index.toUtf8().constData());
    }
    // The same enforcement as ours, so cascades cost the same on both sides.
    rawExec(raw, "PRAGMA foreign_keys = ON");
}

Databases::~Databases() {
    ours.reset();
    sqlite3_close_v2(raw);
}

} // namespace bench
