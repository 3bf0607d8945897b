#include "VersionFixtures.h"

#include "AppError.h"
#include "DatabaseFixture.h"
#include "MessageBlobConverter.h"

#include "x/common/geo/geo.pb.h"
#include "x/handler.pb.h"
#include "x/router.pb.h"

#include <QStringList>

namespace db::testing {

QByteArray blob(const google::protobuf::Message& message) { return messageToBlob(message); }

VersionFixture::VersionFixture(const QString& path, int version)
    : m_connection(Connection::open(path)), m_version(version) {
    // Frozen text, not the migration's own shapes: a current table that changes without a
    // migration step must not change the old files with it.
    const QString name = QStringLiteral("schema_v%1.sql").arg(version);
    const QString schema = readFixture(name);
    if (schema.isEmpty()) throw engine::AppError(QStringLiteral("No frozen schema ") + name);
    m_connection->exec(schema);
    m_connection->setUserVersion(version);
}

void VersionFixture::insert(const QString& table, const QStringList& columns, const std::vector<SqlValue>& values) {
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i) marks << "?";
    auto s = m_connection->prepare("INSERT INTO " + table + " (" + columns.join(", ") + ") VALUES (" +
                                   marks.join(", ") + ")");
    s.bindAll(values);
    s.run();
}

void VersionFixture::addVersion2Rows() {
    insert("subscriptions", {"id", "name", "link", "remaining_data", "end_time", "last_update", "last_success_update", "enabled"},
           {std::int64_t{3}, QString("sub"), QString("https://sub.example/a"), 1.5, std::int64_t{99}, std::int64_t{100},
            std::int64_t{90}, std::int64_t{0}});
    x::OutboundHandlerConfig node;
    node.set_tag("tokyo");
    node.set_address("203.0.113.1");
    node.set_port(8443);
    insert("outbound_handlers",
           {"id", "selected", "enabled", "country_code", "sni", "speed", "ping", "ok", "server_ip", "config", "sub_id"},
           {std::int64_t{7}, std::int64_t{1}, std::int64_t{1}, QString("JP"), QString("sni"), 3.5, std::int64_t{40},
            std::int64_t{1}, QString("203.0.113.1"), blob(node), std::int64_t{3}});
    x::common::geo::Domain proxied;
    proxied.set_type(x::common::geo::Domain::Full);
    proxied.set_value("proxied.example");
    x::common::geo::Domain direct;
    direct.set_value("direct.example");
    insert("geo_domains", {"go_proxy", "geo_domain"}, {std::int64_t{1}, blob(proxied)});
    insert("geo_domains", {"go_proxy", "geo_domain"}, {std::int64_t{0}, blob(direct)});
    // The same domain as `direct`, its zero type written out: other bytes, equal once re-encoded.
    QByteArray explicitZero = QByteArray::fromHex("0800") + blob(direct);
    insert("geo_domains", {"go_proxy", "geo_domain"}, {std::int64_t{0}, explicitZero});
    x::AppId app;
    app.set_type(x::AppId::Exact);
    app.set_value("firefox");
    insert("apps", {"proxy", "app_id", "icon"}, {std::int64_t{1}, blob(app), QByteArray("\x89PNG", 4)});
    x::common::geo::CIDR cidr;
    cidr.set_ip(std::string("\x0a\x00\x00\x00", 4));
    cidr.set_prefix(8);
    insert("cidrs", {"proxy", "cidr"}, {std::int64_t{0}, blob(cidr)});
}

void VersionFixture::addVersion4Rows() {
    x::GreatDomainSetConfig withOpposite;
    withOpposite.set_name("black");
    withOpposite.set_oppositename("white");
    insert("great_domain_sets", {"name", "\"set\""}, {QString("black"), blob(withOpposite)});
    x::GreatDomainSetConfig without;
    without.set_name("plain");
    insert("great_domain_sets", {"name", "\"set\""}, {QString("plain"), blob(without)});
    x::RouterConfig router;
    router.add_rules();
    insert("custom_route_modes", {"id", "name", "router_config", "domain_sets_proxy_dns"},
           {std::int64_t{1}, QString("empty"), blob(router), QString("[]")});
    insert("custom_route_modes", {"id", "name", "router_config", "domain_sets_proxy_dns"},
           {std::int64_t{2}, QString("two"), blob(router), QString::fromUtf8("[\"GFW\", \"自定义代理\"]")});
}

} // namespace db::testing
