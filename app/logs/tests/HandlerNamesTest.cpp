/*
 * Turns outbound tags into the text shown for a node, and checks that over node rows in a real
 * database. The fixture gives nodes ascending ids, so a test can write a tag such as "1" or "1-2"
 * as plain text. Several tests store rows, look a name up, change the rows behind the cache and
 * look again; the second answer shows whether the first was cached. Lookups are coroutines that
 * runTask drives to their end, so a step is over before the next one starts.
 */
#include "HandlerNames.h"

#include "AppDatabase.h"
#include "CapturedLog.h"
#include "DatabaseEnvironment.h"
#include "OutboundRepository.h"
#include "RunTask.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace logs {
namespace {

using engine::testing::runTask;

// Node names over a real database in a fresh folder; nodes get the ids 1, 2, ... in order.
class HandlerNamesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    // Names restart at "node 1" in each call while ids run on: storeNodes(2) and then
    // storeNodes(1) leaves node 3 with the name "node 1".
    void storeNodes(int count) {
        QList<db::OutboundHandler> nodes;
        for (int i = 1; i <= count; ++i) nodes.push_back(node(QStringLiteral("node %1").arg(i)));
        runTask(m_repository.addHandlersToGroup(std::move(nodes), QStringLiteral("default")));
    }
    static db::OutboundHandler node(const QString& name) {
        x::HandlerConfig config;
        config.mutable_outbound()->set_tag(name.toStdString());
        return db::newOutboundHandler(std::move(config));
    }
    // Writes through the repository and past m_names, so a name cached earlier goes stale, which
    // is what the cache tests need. The node must exist; a failed assertion leaves this helper but
    // not the calling test.
    void rename(std::int64_t id, const QString& name) {
        std::optional<db::OutboundHandler> stored = runTask(m_repository.getHandler(id));
        ASSERT_TRUE(stored);
        stored->config.mutable_outbound()->set_tag(name.toStdString());
        runTask(m_repository.replaceHandler(*stored));
    }
    QString nameOf(const char* tag) { return runTask(m_names.handlerName(QString::fromUtf8(tag))); }

    QTemporaryDir m_dir;
    // Members are built in this order, each from the one before it, and destroyed in reverse, so
    // the database closes before its folder is removed.
    db::AppDatabase m_database{m_dir.path(), db::standardEnvironment(m_dir.path())};
    db::OutboundRepository m_repository{m_database};
    HandlerNames m_names{m_repository};
};

TEST_F(HandlerNamesTest, NamesDirectNodesAndChainsByTheirLandingNode) {
    storeNodes(2);
    // The last id of a chain is its landing node: "1-2" reads as the mark and "node 2", "2-1" as
    // the mark and "node 1".
    const struct {
        const char* tag;
        QString name;
    } cases[] = {{"direct", QStringLiteral("direct")},
                 {"1", QStringLiteral("node 1")},
                 {"1-2", landingMark() + QStringLiteral("node 2")},
                 {"2-1", landingMark() + QStringLiteral("node 1")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(nameOf(c.tag), c.name);
    }
}

TEST_F(HandlerNamesTest, ATagThatIsNotANodeIdStandsForItselfWithOneErrorLine) {
    storeNodes(1);
    engine::testing::CapturedLog log;
    EXPECT_EQ(nameOf("abc"), QStringLiteral("abc"));
    EXPECT_EQ(nameOf("1-x"), QStringLiteral("1-x"));
    const QString text = QString::fromStdString(log.text());
    EXPECT_TRUE(text.contains(QStringLiteral("error getHandlerName error: \"abc\" is not a node id"))) << log.text();
    // One line for each of the two bad tags; a chain with one bad part, "1-x", counts as a single
    // error.
    EXPECT_EQ(text.count(QStringLiteral("getHandlerName error")), 2) << log.text();
}

TEST_F(HandlerNamesTest, AMissingNodeIsLookedUpAgainNextTime) {
    storeNodes(1);
    // The tag itself is the fallback for an absent row. Were that fallback cached, the second
    // lookup would still answer "2".
    EXPECT_EQ(nameOf("2"), QStringLiteral("2"));
    storeNodes(1);  // now node 2 exists
    EXPECT_EQ(nameOf("2"), QStringLiteral("node 1"));
}

TEST_F(HandlerNamesTest, ARenamedNodeKeepsItsCachedNameUntilTheCacheLetsItGo) {
    // One node more than the cache holds, so reading the ids in ascending order pushes out exactly
    // one entry, that of node 1.
    storeNodes(HandlerNames::kCacheSize + 1);
    for (int id = 1; id <= HandlerNames::kCacheSize + 1; ++id) nameOf(QByteArray::number(id).constData());
    rename(1, QStringLiteral("renamed 1"));
    rename(2, QStringLiteral("renamed 2"));
    // Ask for 2 before 1: the lookup of 1 is a miss that puts a new entry into a full cache and
    // may push out 2.
    EXPECT_EQ(nameOf("2"), QStringLiteral("node 2")) << "entry 2 is still cached";
    EXPECT_EQ(nameOf("1"), QStringLiteral("renamed 1")) << "entry 1 left when entry 501 came";
}

// Many tags at once, as the log asks for a batch: each named as one lookup would name it, read
// ones cached, missing ones not.
TEST_F(HandlerNamesTest, ABatchNamesEachTagInOrderWithTheSameCache) {
    storeNodes(2);
    engine::testing::CapturedLog log;
    // The mix covers a repeated tag, a tag outside the database, two chains, a bad tag and an id
    // with no row yet, so a result out of step with its tag would show.
    const std::vector<QString> tags{QStringLiteral("2"),   QStringLiteral("direct"), QStringLiteral("1-2"),
                                    QStringLiteral("abc"), QStringLiteral("3"),      QStringLiteral("2"),
                                    QStringLiteral("2-1")};
    const QString node1 = QStringLiteral("node 1");
    const QString node2 = QStringLiteral("node 2");
    EXPECT_EQ(runTask(m_names.handlerNames(tags)),
              (std::vector<QString>{node2, QStringLiteral("direct"), landingMark() + node2, QStringLiteral("abc"),
                                    QStringLiteral("3"), node2, landingMark() + node1}));
    EXPECT_EQ(QString::fromStdString(log.text()).count(QStringLiteral("getHandlerName error: \"abc\" is not a node id")), 1)
        << log.text();

    storeNodes(1);  // node 3, named "node 1"
    // The rename comes after the first batch cached node 2, so the old name in both "2" and "1-2"
    // below proves that neither was read again.
    rename(2, QStringLiteral("renamed 2"));
    EXPECT_EQ(runTask(m_names.handlerNames({QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1-2")})),
              (std::vector<QString>{node1, node2, landingMark() + node2}))
        << "a missing node is read again; read names stay cached";
    EXPECT_EQ(nameOf("2"), node2) << "one cache for both ways";
}

TEST_F(HandlerNamesTest, AChainReadsAsEveryNodeOrAsItsTag) {
    storeNodes(2);
    // The chain text is all or nothing: with node 7 absent, "1-7" comes back whole instead of as
    // "node 1" and a gap.
    const struct {
        const char* tag;
        QString text;
    } cases[] = {{"1-2", QString::fromUtf8("node 1 \u2192 node 2")},
                 {"1-7", QStringLiteral("1-7")},
                 {"1-x", QStringLiteral("1-x")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(runTask(m_names.handlerChainText(QString::fromUtf8(c.tag))), c.text);
    }
}

TEST_F(HandlerNamesTest, TheNodeTextPrefersTheEntrysOwnNameUnlessItIsAChain) {
    storeNodes(2);
    struct Case {
        const char* name;
        QString tag;
        std::optional<QString> handlerName;
        QString text;
    };
    // A chain's stored name covers its landing node alone, so it is passed over and the whole
    // chain is looked up. For a single node the stored name wins: "kept" is shown although row 1
    // is called "node 1".
    const Case cases[] = {
        {"own_name", QStringLiteral("1"), QStringLiteral("kept"), QStringLiteral("kept")},
        {"landing_name", QStringLiteral("1-2"), landingMark() + QStringLiteral("node 2"), QString::fromUtf8("node 1 \u2192 node 2")},
        {"chain_without_name", QStringLiteral("2-1"), std::nullopt, QString::fromUtf8("node 2 \u2192 node 1")},
        {"node_without_name", QStringLiteral("2"), std::nullopt, QStringLiteral("node 2")},
        {"missing_node", QStringLiteral("9"), std::nullopt, QStringLiteral("9")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConnectionLogEntry entry;
        entry.tag = c.tag;
        entry.handlerName = c.handlerName;
        EXPECT_EQ(runTask(m_names.nodeText(entry)), c.text);
    }
}

} // namespace
} // namespace logs
