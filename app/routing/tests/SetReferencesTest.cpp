/*
 * Checks how the program finds out that a set is still in use before it is renamed or deleted. The
 * fixture writes route modes and large sets into a temporary database, loads them into one
 * ReferenceRows value, and the search functions then work on that value without going back to the
 * database. A search takes the names about to disappear and returns the first referrer, which the
 * last test turns into the message for the user. Rows that cannot be parsed are listed apart, and
 * the rest stay searchable.
 */
#include "AppDatabase.h"
#include "AppLocalizations.h"
#include "DatabaseEnvironment.h"
#include "MessageBytes.h"
#include "RunTask.h"
#include "SetReferences.h"
#include "TestMessages.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace routing {
namespace {

using testing::parsed;

// A real database file with its default sets, and rows written as the application stores them.
class ReferenceRowsTest : public ::testing::Test {
protected:
    // Both configurations are given as message text and stored as serialized bytes. Leaving out
    // the DNS text stores an empty rule list.
    void insertMode(const char* name, const std::string& router, const std::string& dns = {}) {
        insert(QStringLiteral("INSERT INTO custom_route_modes (name, router_config, dns_rules) VALUES (?, ?, ?)"), name,
               core_api::toBytes(parsed<x::RouterConfig>(router)), core_api::toBytes(parsed<x::DnsRules>(dns)));
    }

    // The set column is quoted because SET is an SQL keyword. The names are captured as bare
    // pointers, which holds up because run waits for the write to finish.
    void insertLargeDomainSet(const char* name, const char* opposite, const std::string& set) {
        run([=](db::Connection& c) {
            db::Statement s = c.prepare(
                QStringLiteral(R"(INSERT INTO great_domain_sets (name, opposite_name, "set") VALUES (?, ?, ?))"));
            s.bindText(1, QString::fromUtf8(name));
            s.bindText(2, QString::fromUtf8(opposite));
            // Kept in a local because the view bound below merely points into it.
            const std::string bytes = core_api::toBytes(parsed<x::GreatDomainSetConfig>(set));
            s.bindBlob(3, std::string_view(bytes));
            s.run();
        });
    }

    // Takes the blobs as raw bytes and does not parse them, so a test can store a damaged message.
    // The statement needs three placeholders: a text and two blobs.
    void insert(const QString& sql, const char* name, const std::string& first, const std::string& second) {
        run([=](db::Connection& c) {
            db::Statement s = c.prepare(sql);
            s.bindText(1, QString::fromUtf8(name));
            s.bindBlob(2, std::string_view(first));
            s.bindBlob(3, std::string_view(second));
            s.run();
        });
    }

    // Waits for the write, so a load that follows sees the new rows.
    void run(std::function<void(db::Connection&)> write) { engine::testing::runTask(m_database.run(std::move(write))); }

    // Returns a snapshot; rows inserted afterwards need another load.
    ReferenceRows load() { return engine::testing::runTask(loadReferenceRows(m_database)); }

    // The order of these two members matters: the database is opened from the folder's path, and
    // being declared later it is destroyed first, before the folder is removed.
    QTemporaryDir m_dir;
    db::AppDatabase m_database{m_dir.path(), db::silentEnvironment(m_dir.path())};
};

TEST_F(ReferenceRowsTest, FindsTheFirstReferrerOfEachKind) {
    // The first mode names "我的" in a router rule and in a DNS rule, and both modes name "仅DNS", so
    // the cases below can tell which referrer is found first.
    insertMode("模式一", R"(rules { ruleName: "代理我的" domainTags: "我的" dstIpTags: "我的IP" selectorTag: "代理" })",
               R"(rules { ruleName: "解析我的" domainTags: "仅DNS" domainTags: "我的" })");
    insertMode("模式二", R"(rules { ruleName: "第二" domainTags: "仅DNS" })");
    const ReferenceRows rows = load();
    EXPECT_TRUE(rows.unreadable.isEmpty());

    // The ip flag picks the search function. The same name can be in use as an IP set and free as
    // a domain set, as "我的IP" shows.
    struct Case {
        const char* name;
        QStringList names;
        bool ip;
        std::optional<SetReferrer> referrer;
    };
    const Case cases[] = {
        // The default large sets name the default small sets.
        {"small_domain_set_in_a_large_set", {"GFW"}, false, SetReferrer{"GFW", ReferrerKind::largeSet, "黑名单代理", {}}},
        {"excluded_counts_too", {"自定义直连"}, false, SetReferrer{"自定义直连", ReferrerKind::largeSet, "黑名单代理", {}}},
        {"router_rule", {"我的"}, false, SetReferrer{"我的", ReferrerKind::routerRule, "模式一", "代理我的"}},
        // Router rules of a mode come before its DNS rules, modes in table order.
        {"dns_rule", {"仅DNS"}, false, SetReferrer{"仅DNS", ReferrerKind::dnsRule, "模式一", "解析我的"}},
        {"large_ip_set", {"CN"}, true, SetReferrer{"CN", ReferrerKind::largeSet, "白名单直连", {}}},
        {"ip_set_in_a_router_rule", {"我的IP"}, true, SetReferrer{"我的IP", ReferrerKind::routerRule, "模式一", "代理我的"}},
        {"ip_sets_never_in_dns_rules", {"仅DNS"}, true, std::nullopt},
        {"domain_name_is_not_an_ip_reference", {"我的IP"}, false, std::nullopt},
        {"unused", {"没人用"}, false, std::nullopt},
        {"no_names", {}, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.ip ? findIpSetReferrer(rows, c.names) : findDomainSetReferrer(rows, c.names), c.referrer);
    }
}

// Deleting a large set drops its opposite name too; the set does not refer to itself.
TEST_F(ReferenceRowsTest, ALargeSetAnswersToItsOppositeName) {
    insertMode("模式", R"(rules { ruleName: "r" matchAll: true outboundTag: "direct" })",
               R"(rules { ruleName: "反向" domainTags: "黑名单直连" })");
    insertLargeDomainSet("环", "", R"(name: "环" inNames: "环")");
    const ReferenceRows rows = load();
    // The checks below rely on this default set being first and on its opposite name "黑名单直连",
    // which the DNS rule above uses. The assertion stops the test if the order differs.
    const db::GreatDomainSet& black = rows.greatDomainSets.front();
    ASSERT_EQ(black.name, "黑名单代理");

    // No new version means deletion, so both names are lost. The last argument of the search names
    // the set being changed, whose own references are skipped.
    EXPECT_EQ(namesLeftBehind(black, std::nullopt), (QStringList{"黑名单代理", "黑名单直连"}));
    EXPECT_EQ(findDomainSetReferrer(rows, namesLeftBehind(black, std::nullopt), black.name),
              (SetReferrer{"黑名单直连", ReferrerKind::dnsRule, "模式", "反向"}));
    // Renamed with its opposite name kept: rules naming the opposite name still find it.
    auto renamed = black.set;
    renamed.set_name("黑名单代理2");
    EXPECT_EQ(namesLeftBehind(black, renamed), (QStringList{"黑名单代理"}));
    EXPECT_FALSE(findDomainSetReferrer(rows, namesLeftBehind(black, renamed), black.name));
    // The name moved to the opposite slot is still answered.
    auto swapped = black.set;
    // Both old names still exist after the swap, only in exchanged roles, so nothing is left
    // behind.
    swapped.set_name("黑名单直连");
    swapped.set_oppositename("黑名单代理");
    EXPECT_TRUE(namesLeftBehind(black, swapped).isEmpty());

    // The set includes itself. Passing its name hides that reference; without it the set is
    // reported as its own referrer.
    EXPECT_FALSE(findDomainSetReferrer(rows, {"环"}, QStringLiteral("环")));
    EXPECT_EQ(findDomainSetReferrer(rows, {"环"}), (SetReferrer{"环", ReferrerKind::largeSet, "环", {}}));
}

TEST_F(ReferenceRowsTest, AnOppositeNameRefersToo) {
    // These rows are made by hand and the fixture's database is not read. "大" holds "小" as its
    // opposite name, not as a member, and that counts as a use.
    ReferenceRows rows;
    rows.greatDomainSets.append({"大", QStringLiteral("小"), parsed<x::GreatDomainSetConfig>(R"(name: "大" oppositeName: "小")")});
    EXPECT_EQ(findDomainSetReferrer(rows, {"小"}), (SetReferrer{"小", ReferrerKind::largeSet, "大", {}}));
}

TEST_F(ReferenceRowsTest, AnUnreadableRowIsReportedAndTheOthersLoad) {
    insertMode("好的", R"(rules { ruleName: "r" domainTags: "我的" })");
    // A length that runs past the end of the bytes.
    insert(QStringLiteral("INSERT INTO custom_route_modes (name, router_config, dns_rules) VALUES (?, ?, ?)"), "坏的",
           std::string("\x0a\x05" "ab", 4), "");
    // The router bytes are empty and readable, so the damaged DNS column alone is enough to reject
    // the row. The literal is split because a hex escape takes in as many hex digits as follow,
    // and "ab" would join it.
    insert(QStringLiteral("INSERT INTO custom_route_modes (name, router_config, dns_rules) VALUES (?, ?, ?)"), "坏的DNS",
           "", std::string("\x0a\x05" "ab", 4));
    run([](db::Connection& c) {
        db::Statement s = c.prepare(QStringLiteral(R"(INSERT INTO great_domain_sets (name, "set") VALUES ('坏集合', x'0a05'))"));
        s.run();
    });

    const ReferenceRows rows = load();
    // Large sets are reported by name and route modes by number; the damaged modes were inserted
    // second and third. The sets come before the modes in the list.
    EXPECT_EQ(rows.unreadable, (QList<UnreadableRow>{{"great_domain_sets", "坏集合"},
                                                     {"custom_route_modes", "2"},
                                                     {"custom_route_modes", "3"}}));
    ASSERT_EQ(rows.customRouteModes.size(), 1);
    EXPECT_EQ(rows.customRouteModes[0].name, "好的");
    EXPECT_EQ(rows.greatDomainSets.size(), 3);  // the default ones
    EXPECT_EQ(rows.greatIpSets.size(), 3);
    // The readable mode still answers a search while other rows are reported as unreadable.
    EXPECT_EQ(findDomainSetReferrer(rows, {"我的"}), (SetReferrer{"我的", ReferrerKind::routerRule, "好的", "r"}));
}

TEST(SetInUse, TheMessageNamesTheSetAndItsReferrer) {
    const settings::AppLocalizations zh(settings::Language::zh);
    const settings::AppLocalizations en(settings::Language::en);
    // A large set is quoted by its name alone, translated if built in. A rule is quoted as its
    // mode and its own name, joined by " / ".
    const SetReferrer large{"自定义代理", ReferrerKind::largeSet, "黑名单代理", {}};
    EXPECT_EQ(setInUseText(large, zh), "集合正被“黑名单代理”使用，不能删除或重命名");
    EXPECT_EQ(setInUseText(large, en), "The set is used by “Blacklist Proxy” and cannot be renamed or deleted");
    // Names with % in them stay as stored.
    const SetReferrer router{"我的%2", ReferrerKind::routerRule, "模式%1", "规则%2"};
    // Chained QString::arg calls would take a "%1" or "%2" inside an inserted name for the next
    // placeholder, so these names show that the text is put together without that effect.
    EXPECT_EQ(setInUseText(router, zh), "集合正被“模式%1 / 规则%2”使用，不能删除或重命名");
    EXPECT_EQ(setInUseText(router, en), "The set is used by “模式%1 / 规则%2” and cannot be renamed or deleted");
    const SetReferrer dns{"我的", ReferrerKind::dnsRule, "模式", "解析"};
    EXPECT_EQ(setInUseText(dns, en), "The set is used by “模式 / 解析” and cannot be renamed or deleted");
}

} // namespace
} // namespace routing
