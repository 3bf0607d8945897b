#pragma once

#include "CoreRoutingPorts.h"
#include "DevcoreStack.h"
#include "DnsServerActions.h"
#include "EntryActions.h"
#include "RouteModeActions.h"
#include "SetActions.h"

#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace routing::testing {

// The routing actions over the program's own road to the core: a real database and settings
// file in a fresh folder, the real configuration builder, connection state and core controller,
// and the development core over loopback TLS, which checks every set name it is sent.
class RoutingStackFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Connected, with the notification stream and the set watch's first update settled.
    void connect();
    void disconnect();
    // Runs SQL on the database worker and waits.
    void execSql(const QString& sql);
    // The digest of the geo section a fresh build makes from the rows now.
    QString freshGeoDigest();
    QString coreGeoDigest();
    // The journal's calls that change the core: its starts and stops and the geo and routing RPCs.
    QStringList coreChanges();
    int count(const QString& rpc);
    QList<QJsonObject> requests(const QString& rpc);
    // The messages shown so far, in order.
    const QStringList& shown() const;

    core::testing::DevcoreStack& stack() { return *m_stack; }
    db::AppDatabase& database() { return m_stack->database(); }

    QTemporaryDir m_dir;
    std::unique_ptr<core::testing::DevcoreStack> m_stack;
    std::unique_ptr<CoreGeoDomains> m_geo;
    std::unique_ptr<ConnectionRouteModeNotices> m_notices;
    std::unique_ptr<EntryActions> m_entries;
    std::unique_ptr<RouteModeActions> m_routeModes;
    std::unique_ptr<DnsServerActions> m_dnsServers;
    std::unique_ptr<SetActions> m_sets;
};

// The geo section's set of that name in a journalled request or the core's state, or none.
std::optional<QJsonObject> geoSetNamed(const QJsonObject& geo, const QString& list, const QString& name);

} // namespace routing::testing
