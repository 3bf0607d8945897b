/*
 * Checks how typed rows travel to and from SQLite: companions with optional fields are validated,
 * bound and written, and reads rebuild row objects with decoded protobuf messages. Tests on the
 * Rows fixture do their database work inside onWorker, which hands back the lambda's result and
 * lets its exceptions reach the test. The plain TEST cases need no database and cover text forms,
 * equality, JSON maps and table metadata. Several queries have no WHERE clause and read the first
 * row, so they count on the table being empty before the test's own insert.
 */
#include "DatabaseFixture.h"
#include "MessageBlobConverter.h"
#include "MessageBytes.h"
#include "MessageParsing.h"
#include "RowValidationError.h"
#include "SqlError.h"
#include "TableOps.h"

using namespace db;
using namespace db::testing;
using engine::AppError;

namespace {

// An empty serverName leaves transport and TLS unset instead of storing an empty name, so the
// default argument gives a node without TLS.
x::HandlerConfig singleNode(const std::string& tag, const std::string& serverName = {}) {
    x::HandlerConfig config;
    auto* outbound = config.mutable_outbound();
    outbound->set_tag(tag);
    outbound->set_address("203.0.113.7");
    outbound->set_port(443);
    if (!serverName.empty()) outbound->mutable_transport()->mutable_tls()->set_servername(serverName);
    return config;
}

class Rows : public DatabaseFixture {};

TEST(CompanionText, ShowsPresentAndAbsentFields) {
    // insert takes only the required values; rowid is left out and prints as Value.absent(), which
    // is distinct from a present null.
    const auto relation = OutboundHandlerGroupRelationsCompanion::insert("default", 7);
    EXPECT_EQ(relation.toString(),
              "OutboundHandlerGroupRelationsCompanion(groupName: Value(default), handlerId: Value(7), rowid: Value.absent())");
    // Unset optionals print as null, while unset strings print nothing after the colon.
    Subscription subscription{.id = 1, .name = "n", .link = "l", .lastUpdate = 2, .lastSuccessUpdate = 3};
    EXPECT_EQ(subscription.toString(),
              "Subscription(id: 1, name: n, link: l, remainingData: null, endTime: null, website: , description: , "
              "lastUpdate: 2, lastSuccessUpdate: 3)");
    const SshServer server{.id = 4, .name = "s", .address = "a", .storageKey = "k", .authMethod = AuthMethod::sshKey};
    EXPECT_TRUE(server.toString().endsWith("country: null, authMethod: AuthMethod.sshKey)"));
}

TEST_F(Rows, ValidationNamesEveryMissingOrNullField) {
    // ADD_FAILURE records the failure without throwing, so a write that wrongly succeeds is
    // reported and the test goes on. Exceptions other than RowValidationError leave the helper and
    // fail the test.
    auto expectFailure = [&](auto write, const QString& expected) {
        try {
            onWorker(write);
            ADD_FAILURE() << "written";
        } catch (const RowValidationError& e) {
            EXPECT_EQ(e.toString(), expected);
        }
    };
    // Two required fields are left out, and both must appear in one message: validation collects
    // the problems instead of stopping at the first.
    const SubscriptionsCompanion missing{.name = QString("n"), .link = QString("l")};
    expectFailure([&](Connection& c) { insertInto<SubscriptionsTable>(c, missing); },
                  "InvalidDataException: Sorry, " + missing.toString() +
                      " cannot be used for that because: \n"
                      "• lastUpdate: This value was required, but isn't present\n"
                      "• lastSuccessUpdate: This value was required, but isn't present\n");
    // The field types keep nulls out of NOT NULL columns; the check still guards raw values.
    ColumnValues nullName;
    // Index 1 is the column the message below calls name, and a default SqlValue counts as null.
    nullName.append(BoundColumn{1, SqlValue{}});
    try {
        // The item's text comes from a callable, whose result lands right after "Sorry, " in the
        // message.
        writer::validate(subscriptionsSpec(), nullName, false, [] { return QString("item"); });
        ADD_FAILURE();
    } catch (const RowValidationError& e) {
        EXPECT_EQ(e.text(), "Sorry, item cannot be used for that because: \n• name: This column is not nullable and "
                            "doesn't have a default value. Null fields thus can't be inserted.\n");
    }
    EXPECT_EQ(onWorker([](Connection& c) { return updateWhere<SubscriptionsTable>(c, SubscriptionsCompanion{}, {}); }), 0)
        << "no present field: nothing runs";
}

TEST_F(Rows, NodeInsertedWithOnlyConfigTakesEveryDefault) {
    const auto id = onWorker([](Connection& c) {
        return insertInto<OutboundHandlersTable>(c, OutboundHandlersCompanion::insert(singleNode("a")));
    });
    EXPECT_GT(id, 0);
    onWorker([&](Connection& c) {
        // Raw SQL shows the defaults as stored, without the row type's conversions in between.
        auto s = c.prepare("SELECT selected, country_code, sni, speed, speed_test_time, ping, ping_test_time, ok, "
                           "server_ip, support6, support6_test_time, sub_id IS NULL FROM outbound_handlers");
        ASSERT_TRUE(s.step());
        for (int column : {0, 4, 5, 6, 7, 9, 10}) EXPECT_EQ(s.columnInt(column), 0) << column;
        EXPECT_EQ(s.columnDouble(3), 0.0);
        // country_code, sni and server_ip must hold '' and not NULL; the isNull check tells the
        // two apart. The sni is empty because this node has no TLS.
        for (int column : {1, 2, 8}) {
            EXPECT_FALSE(s.isNull(column));
            EXPECT_EQ(s.columnText(column), "");
        }
        // sub_id is the exception among these columns: left out, it is NULL, so the IS NULL
        // expression yields 1.
        EXPECT_EQ(s.columnInt(11), 1);
    });
}

TEST_F(Rows, CompanionWithoutConfigPassesValidationAndIsRefusedBySqlite) {
    try {
        // Only ok is present. The absent config gets through validation, and the table's NOT NULL
        // constraint is what stops the write.
        onWorker([](Connection& c) { insertInto<OutboundHandlersTable>(c, OutboundHandlersCompanion{.ok = 1}); });
        // Placed ahead of the AppError handler, so a validation failure is caught as such whatever
        // its base class.
        FAIL();
    } catch (const RowValidationError&) {
        FAIL() << "validation does not check message columns";
    } catch (const AppError& e) {
        // The extended code is the base constraint code 19 plus 5 * 256, which gives 1299.
        EXPECT_EQ(e.code(), 1299);  // SQLITE_CONSTRAINT_NOTNULL
    }
}

TEST_F(Rows, StoringAChangedNodeKeepsTestTimesAndRewritesSni) {
    const auto id = onWorker([](Connection& c) {
        auto item = OutboundHandlersCompanion::insert(singleNode("a", "old.example"));
        // The values differ from each other and from the default 0, so a lost or swapped column
        // shows up in the checks below.
        item.speedTestTime = std::int64_t{11};
        item.pingTestTime = std::int64_t{12};
        item.support6 = std::int64_t{1};
        item.support6TestTime = std::int64_t{13};
        return insertInto<OutboundHandlersTable>(c, item);
    });
    auto node = onWorker([&](Connection& c) {
        return selectWhere<OutboundHandlersTable>(c, Condition::equals("id", id)).front();
    });
    // Only the config is replaced here, never the sni itself: the write has to derive the column
    // from the new config, turning old.example into new.example.
    node.config = singleNode("renamed", "new.example");
    node.ok = -1;
    node.subId.reset();
    onWorker([&](Connection& c) {
        // The result is the number of rows changed. The four test values were not touched since
        // the read, so they must come through the conversion to a companion unharmed.
        EXPECT_EQ(updateWhere<OutboundHandlersTable>(c, outboundHandlerToCompanion(node), Condition::equals("id", id)), 1);
        auto s = c.prepare("SELECT speed_test_time, ping_test_time, support6, support6_test_time, sni, ok FROM "
                           "outbound_handlers");
        ASSERT_TRUE(s.step());
        EXPECT_EQ(s.columnInt(0), 11);
        EXPECT_EQ(s.columnInt(1), 12);
        EXPECT_EQ(s.columnInt(2), 1);
        EXPECT_EQ(s.columnInt(3), 13);
        EXPECT_EQ(s.columnText(4), "new.example");
        EXPECT_EQ(s.columnInt(5), -1);
    });
}

TEST(OutboundHandlerSni, ComesFromTheSingleNodesTls) {
    EXPECT_EQ(newOutboundHandler(singleNode("a", "sni.example")).sni(), "sni.example");
    EXPECT_EQ(newOutboundHandler(singleNode("a")).sni(), "");
    // The node inside the chain has a TLS name, yet the result is empty: a name is taken only when
    // the config itself is a single outbound.
    x::HandlerConfig chain;
    *chain.mutable_chain()->add_handlers() = singleNode("inner", "inner.example").outbound();
    EXPECT_EQ(newOutboundHandler(chain).sni(), "");
}

TEST_F(Rows, EmptyMessagesAreEmptyBlobsAndReadBackAsEmptyMessages) {
    onWorker([](Connection& c) {
        insertInto<CustomRouteModesTable>(c, CustomRouteModesCompanion::insert("mode", x::RouterConfig{}));
        // An empty protobuf message serializes to zero bytes, so typeof is needed to tell an empty
        // blob from NULL or an empty text. dns_rules isn't passed to insert and must still be
        // stored as a blob.
        EXPECT_EQ(queryInt(c, "SELECT count(*) FROM custom_route_modes WHERE typeof(router_config) = 'blob' AND "
                              "length(router_config) = 0 AND typeof(dns_rules) = 'blob'"),
                  1);
        const auto mode = selectWhere<CustomRouteModesTable>(c).front();
        EXPECT_EQ(mode.dnsRules.rules_size(), 0);
        EXPECT_EQ(mode.routerConfig.ByteSizeLong(), 0u);
    });
}

TEST_F(Rows, NullableFieldsAbsentPresentNullAndReplace) {
    onWorker([](Connection& c) {
        insertInto<SubscriptionsTable>(c, SubscriptionsCompanion::insert("n", "l", 0, 0));
        auto sub = selectWhere<SubscriptionsTable>(c).front();
        // Two kinds of unset field: a nullable one reads back without a value, while website reads
        // back as an empty string.
        EXPECT_FALSE(sub.remainingData.has_value());
        EXPECT_EQ(sub.website, "");
        insertRow<CommonSshKeysTable>(c, CommonSshKey{.name = "key"});
        EXPECT_FALSE(selectWhere<CommonSshKeysTable>(c).front().remark.has_value());

        // country has one more level than its neighbours: presence decides whether the column is
        // written, and the inner optional whether the value is NULL.
        const auto id = insertInto<SshServersTable>(c, SshServersCompanion{.name = QString("s"), .address = QString("a"),
                                                                           .storageKey = QString("k"),
                                                                           .country = std::optional<QString>("DE"),
                                                                           .authMethod = AuthMethod::sshKey});
        auto server = selectWhere<SshServersTable>(c).front();
        EXPECT_EQ(server.authMethod, AuthMethod::sshKey);
        EXPECT_EQ(server.country, QString("DE"));
        // A replace must write this null out. If it were treated as absent, the column would still
        // hold DE.
        server.country.reset();
        EXPECT_EQ(replaceRow<SshServersTable>(c, server), 1);
        // Looking the row up by its first id also shows that the replace kept the key.
        EXPECT_EQ(queryInt(c, QString("SELECT country IS NULL FROM ssh_servers WHERE id = %1").arg(id)), 1);
    });
}

TEST_F(Rows, UnreadableValuesFailTheRead) {
    struct Case {
        const char* name;
        const char* sql;
        std::function<void(Connection&)> read;
    };
    // sshKey is stored as 1, so 2 lies past the known methods. In the blob all four bytes have the
    // continuation bit set, so the first protobuf tag never ends and parsing fails. The cases use
    // different tables, so one bad row can't disturb the other read.
    const std::vector<Case> cases{
        {"auth_method_out_of_range", "INSERT INTO ssh_servers (name, address, storage_key, auth_method) VALUES ('s','a','k',2)",
         [](Connection& c) { selectWhere<SshServersTable>(c); }},
        {"invalid_blob", "INSERT INTO dns_servers (name, dns_server) VALUES ('d', x'ffffffff')",
         [](Connection& c) { selectWhere<DnsServersTable>(c); }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // The raw insert must succeed on its own, outside EXPECT_THROW, so that the error can come
        // only from the read.
        onWorker([&](Connection& c) { c.exec(test.sql); });
        EXPECT_THROW(onWorker([&](Connection& c) { test.read(c); }), AppError);
    }
}

TEST_F(Rows, DuplicateNamesAreSameNameErrorsWhateverTheKey) {
    onWorker([](Connection& c) { insertInto<DnsServersTable>(c, DnsServersCompanion::insert("dns", {})); });
    // Gives 0 when nothing is thrown or the error has no code; neither equals the constraint codes
    // expected below.
    auto codeOf = [&](std::function<void(Connection&)> write) {
        try {
            onWorker(write);
        } catch (const AppError& e) {
            EXPECT_TRUE(isDuplicateKey(e)) << e.text().toStdString();
            return e.code().value_or(0);
        }
        return 0;
    };
    // The dns_servers name is unique beside the key, while app_sets is keyed by its name, so the
    // same mistake gives two codes. isDuplicateKey has to accept both.
    EXPECT_EQ(codeOf([](Connection& c) { insertInto<DnsServersTable>(c, DnsServersCompanion::insert("dns", {})); }),
              kConstraintUnique);
    // Nothing in this test adds this set beforehand: the first insert already collides, so the
    // database must start out with the row.
    EXPECT_EQ(codeOf([](Connection& c) { insertInto<AppSetsTable>(c, AppSetsCompanion::insert(QString::fromUtf8("代理"))); }),
              kConstraintPrimaryKey);
    EXPECT_EQ(onWorker([](Connection& c) {
                  return insertInto<AppSetsTable>(c, AppSetsCompanion::insert(QString::fromUtf8("代理")), InsertMode::OrIgnore);
              }),
              0)
        << "insert-or-ignore leaves the existing row without an error";
}

TEST(RowEquality, MessagesCompareByValueAndBytesByteForByte) {
    x::SelectorConfig a;
    a.set_strategy(x::SelectorConfig::LEAST_PING);
    // Going through bytes makes b a separate object that equals a only by content.
    const auto b = core_api::parse<x::SelectorConfig>(core_api::toBytes(a));
    const HandlerSelector left{.name = "s", .config = a};
    const HandlerSelector right{.name = "s", .config = b};
    EXPECT_EQ(left, right);
    // Equal rows must hash alike, or lookups in hash containers would miss them.
    EXPECT_EQ(qHash(left), qHash(right));
    // The explicit length gives a two-byte icon; the copy differs from it in the last byte alone.
    App one{.id = 1, .appSetName = "p", .icon = QByteArray("\x01\x02", 2)};
    App two = one;
    two.icon = QByteArray("\x01\x03", 2);
    EXPECT_FALSE(one == two);
    EXPECT_EQ(messageToBlob(a), QByteArray::fromStdString(core_api::toBytes(a)));
}

} // namespace

namespace {

TEST(RowJsonMap, FieldNamesInOrderWithMessagesAndIndexes) {
    const SshServer server{.id = 4, .name = "s", .address = "a", .storageKey = "k", .authMethod = AuthMethod::sshKey};
    const auto map = server.jsonMap();
    ASSERT_EQ(map.size(), 6u);
    EXPECT_EQ(map[0].first, "id");
    EXPECT_EQ(map[3].first, "storageKey");
    // An unset country keeps its place in the map as a null, so later entries don't shift.
    EXPECT_TRUE(std::holds_alternative<std::nullptr_t>(map[4].second));
    // The enum goes out as its number, here 1 for sshKey, not as the name that toString prints.
    EXPECT_EQ(std::get<std::int64_t>(map[5].second), 1);
    x::SelectorConfig config;
    config.set_tag("t");
    // The row is a temporary, gone after this statement, so the message has to be held by the map.
    const auto selector = HandlerSelector{.name = "n", .config = config}.jsonMap();
    const auto& message = std::get<std::shared_ptr<const google::protobuf::Message>>(selector[1].second);
    EXPECT_TRUE(core_api::messagesEqual(*message, config));
}

} // namespace

namespace {

TEST(TableObjects, AliasNamesTheColumnsAndMakesADifferentObject) {
    const SubscriptionsTable plain;
    // An alias changes the name used in statements, while sqlName stays that of the real table. In
    // an SQLite upsert, "excluded" names the row that was to be inserted.
    const auto excluded = plain.aliased("excluded");
    EXPECT_EQ(excluded.effectiveName(), "excluded");
    EXPECT_EQ(excluded.sqlName(), "subscriptions");
    // The alias is part of equality; two unaliased objects of the same table are equal and hash
    // alike.
    EXPECT_FALSE(plain == excluded);
    EXPECT_TRUE(plain == SubscriptionsTable());
    EXPECT_EQ(qHash(plain), qHash(SubscriptionsTable()));
    EXPECT_FALSE(TableObject(appSetsSpec()) == TableObject(outboundHandlerGroupsSpec()));
    EXPECT_EQ(plain.keyColumns().front()->name, "id");
    ASSERT_EQ(CidrsTable().uniqueColumnSets().size(), 1u);
    EXPECT_EQ(CidrsTable().uniqueColumnSets()[0][0]->name, "cidr");
    // Empty although link is unique: that constraint sits on the column itself, as the next check
    // shows, not in a table-level set.
    EXPECT_TRUE(SubscriptionsTable().uniqueColumnSets().empty());
    EXPECT_EQ(plain.column("link")->constraint, "UNIQUE");
    // An unknown column name gives a null pointer rather than an exception, so callers have to
    // check.
    EXPECT_EQ(plain.column("nope"), nullptr);
}

} // namespace
