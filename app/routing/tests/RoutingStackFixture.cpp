/*
 * Sets up the routing actions on top of a development core and a database in a temporary
 * directory, for tests that watch what reaches the core. SetUp starts the stack and builds the
 * actions from its parts, connect brings the connection up and waits until the core holds the
 * current geo data, and TearDown undoes it all in reverse. The remaining methods read what the
 * core recorded, or change the database directly with SQL. Waiting is done by running the event
 * loop until a condition holds.
 */
#include "RoutingStackFixture.h"

#include "ConnectionController.h"
#include "CoreController.h"
#include "RunConfigBuilder.h"

#include "AppDatabase.h"
#include "OutboundRepository.h"
#include "Rows.h"
#include "RunTask.h"
#include "TestSupport.h"

#include <QCoroTask>
#include <QCryptographicHash>
#include <QJsonArray>

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

namespace routing::testing {

using engine::testing::processEventsUntil;

// A failed ASSERT leaves the function early, so later members can still be null when TearDown
// runs.
void RoutingStackFixture::SetUp() {
    ASSERT_TRUE(m_dir.isValid());
    m_stack = std::make_unique<core::testing::DevcoreStack>(QStringLiteral(DEVCORE_LIBRARY_PATH), m_dir.path());
    m_stack->devcore().reset();
    m_stack->devcore().configure(QStringLiteral(R"({"strictReferences": true})"));
    engine::testing::runTask(m_stack->start());
    ASSERT_TRUE(processEventsUntil(
        [this] { return m_stack->connection().state().status == core::XStatus::disconnected; }));
    // These two come first because EntryActions is built from the geo object and RouteModeActions
    // from the notices.
    m_geo = std::make_unique<CoreGeoDomains>(m_stack->coreController());
    m_notices = std::make_unique<ConnectionRouteModeNotices>(m_stack->connection());
    m_entries = std::make_unique<EntryActions>(database(), *m_geo, m_stack->messages);
    m_routeModes = std::make_unique<RouteModeActions>(database(), *m_notices, m_stack->messages);
    m_dnsServers = std::make_unique<DnsServerActions>(database(), m_stack->messages);
    m_sets = std::make_unique<SetActions>(database(), m_stack->messages);
}

// gtest calls this even after SetUp failed, hence the null check. The actions are released before
// the geo and notice objects they were built from, and the stack goes last because all of them
// were given parts of it.
void RoutingStackFixture::TearDown() {
    if (!m_stack) return;
    m_stack->settle();
    if (m_stack->tunnel().status() == core::YxStatus::connected) disconnect();
    m_stack->settle();
    m_sets.reset();
    m_dnsServers.reset();
    m_routeModes.reset();
    m_entries.reset();
    m_notices.reset();
    m_geo.reset();
    m_stack.reset();
    engine::testing::drainEvents();
}

// The ASSERTs only leave this method; a test that must stop after a failed connect has to check
// for a fatal failure itself. If the connection does not come up, the messages shown so far are
// printed.
void RoutingStackFixture::connect() {
    // A node, as a user who routes has: without one the connect says traffic goes direct.
    x::HandlerConfig node;
    node.mutable_outbound()->set_tag("n");
    node.mutable_outbound()->set_address("127.0.0.1");
    node.mutable_outbound()->set_port(1);
    engine::testing::runTask(db::OutboundRepository(database()).addHandlerToDefaultGroup(db::newOutboundHandler(node)));
    m_stack->connection().add(core::ConnectRequested{});
    ASSERT_TRUE(processEventsUntil([this] { return m_stack->connection().state().status == core::XStatus::connected; }))
        << shown().join(QStringLiteral(" | ")).toStdString();
    ASSERT_TRUE(processEventsUntil([this] { return m_stack->devcore().communicateStreams() == 1; }));
    // The watch's first build is compared with the started one before anything else happens.
    ASSERT_TRUE(processEventsUntil([this] { return coreGeoDigest() == freshGeoDigest(); }));
    engine::testing::processEventsFor();
}

void RoutingStackFixture::disconnect() {
    m_stack->connection().add(core::DisconnectRequested{});
    EXPECT_TRUE(processEventsUntil([this] {
        const auto status = m_stack->connection().state().status;
        // The unknown status also counts as disconnected. EXPECT is used so that TearDown goes on
        // to release everything after a timeout.
        return status == core::XStatus::disconnected || status == core::XStatus::unknown;
    }));
}

// The lambda holds its own copy of the SQL text, and runTask returns once the statement has run.
void RoutingStackFixture::execSql(const QString& sql) {
    engine::testing::runTask(database().run([sql](db::Connection& connection) { connection.exec(sql); }));
}

namespace {

// Gives equal messages equal text, so geo data can be compared without keeping it.
QString digestOf(const google::protobuf::Message& message) {
    std::string bytes;
    {
        // The inner scope matters: the coded stream hands back its unused buffer when it is
        // destroyed, and only then does the string have its final length for hashing.
        google::protobuf::io::StringOutputStream output(&bytes);
        google::protobuf::io::CodedOutputStream coded(&output);
        // Map fields have no fixed order by default, which would give equal messages different
        // digests.
        coded.SetSerializationDeterministic(true);
        message.SerializeToCodedStream(&coded);
    }
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256).toHex());
}

} // namespace

// Builds a new run config from the present database and hashes its geo part, to be held against
// coreGeoDigest.
QString RoutingStackFixture::freshGeoDigest() {
    const x::YxConfig config = engine::testing::runTask(m_stack->runConfigBuilder().buildRunConfig(std::nullopt));
    return digestOf(config.geo());
}

QString RoutingStackFixture::coreGeoDigest() {
    return m_stack->devcore().geoDigest();
}

// Calls to other RPCs are left out, so an empty list says only that none of these six was made.
QStringList RoutingStackFixture::coreChanges() {
    return m_stack->devcore().calls({QStringLiteral("Start"), QStringLiteral("Stop"), QStringLiteral("UpdateGeo"),
                                     QStringLiteral("AddGeoDomain"), QStringLiteral("RemoveGeoDomain"),
                                     QStringLiteral("ChangeRoutingMode")});
}

int RoutingStackFixture::count(const QString& rpc) { return m_stack->devcore().count(rpc); }

QList<QJsonObject> RoutingStackFixture::requests(const QString& rpc) { return m_stack->devcore().requests(rpc); }

const QStringList& RoutingStackFixture::shown() const { return m_stack->messages.shown; }

// Returns the first set of that name. A missing list reads as an empty array and so gives nothing,
// while an entry without a name reads as "".
std::optional<QJsonObject> geoSetNamed(const QJsonObject& geo, const QString& list, const QString& name) {
    for (const auto& value : geo[list].toArray())
        if (value.toObject()[QStringLiteral("name")].toString() == name) return value.toObject();
    return std::nullopt;
}

} // namespace routing::testing
