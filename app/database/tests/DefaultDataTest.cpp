#include "DatabaseFixture.h"
#include "TableOps.h"

#include <QDir>

#include <thread>

using namespace db;
using namespace db::testing;

namespace {

QStringList texts(const google::protobuf::RepeatedPtrField<std::string>& values) {
    QStringList out;
    for (const auto& value : values) out << QString::fromStdString(value);
    return out;
}

QString u(const char* text) { return QString::fromUtf8(text); }

class DefaultData : public DatabaseFixture {
protected:
    int rowCount() {
        return onWorker([](Connection& c) {
            int total = 0;
            for (const char* table : {"outbound_handler_groups", "atomic_domain_sets", "atomic_ip_sets",
                                      "great_domain_sets", "great_ip_sets", "app_sets", "handler_selectors"})
                total += queryInt(c, QString("SELECT count(*) FROM ") + table);
            return total;
        });
    }
    template <typename Table>
    typename Table::Row byName(const QString& name) {
        return onWorker([name](Connection& c) { return selectWhere<Table>(c, Condition::equals("name", name)).front(); });
    }
    void reopen(const QString& geoDir) {
        m_database.reset();
        otherRecorder = std::make_unique<RecordingEnvironment>(geoDir);
        m_database = std::make_unique<AppDatabase>(supportDir(), otherRecorder->environment());
    }
    std::unique_ptr<RecordingEnvironment> otherRecorder;
};

TEST_F(DefaultData, NewFileHoldsExactlyTheBuiltInRows) {
    EXPECT_EQ(rowCount(), 21);
    const QString geosite = QDir(supportDir()).filePath("geosite_simplified.dat");
    const QString geoip = QDir(supportDir()).filePath("geoip_simplified.dat");

    const auto cn = byName<AtomicDomainSetsTable>("CN");
    ASSERT_TRUE(cn.geositeConfig);
    EXPECT_EQ(texts(cn.geositeConfig->codes()), (QStringList{"cn", "apple-cn", "google-cn", "tld-cn"}));
    EXPECT_EQ(QString::fromStdString(cn.geositeConfig->filepath()), geosite);
    EXPECT_FALSE(cn.useBloomFilter);
    const auto games = byName<AtomicDomainSetsTable>(u("CN游戏"));
    EXPECT_EQ(texts(games.geositeConfig->attributes()), QStringList{"cn"});
    EXPECT_FALSE(byName<AtomicDomainSetsTable>(u("自定义直连")).geositeConfig.has_value());

    const auto gfwIp = byName<AtomicIpSetsTable>("GFW");
    EXPECT_EQ(texts(gfwIp.geoIpConfig->codes()), (QStringList{"telegram", "google", "facebook", "twitter", "tor"}));
    EXPECT_EQ(QString::fromStdString(gfwIp.geoIpConfig->filepath()), geoip);

    const auto white = byName<GreatDomainSetsTable>(u("白名单直连"));
    EXPECT_EQ(white.oppositeName, u("白名单代理"));
    EXPECT_EQ(QString::fromStdString(white.set.oppositename()), u("白名单代理"));
    EXPECT_EQ(texts(white.set.innames()), (QStringList{u("私有"), "CN", u("CN游戏"), u("自定义直连")}));
    EXPECT_EQ(texts(white.set.exnames()), QStringList{u("自定义代理")});

    const auto whiteIp = byName<GreatIpSetsTable>(u("白名单直连"));
    EXPECT_EQ(texts(whiteIp.greatIpSetConfig.innames()), (QStringList{"CN", u("私有"), u("自定义直连")}));
    EXPECT_TRUE(whiteIp.greatIpSetConfig.oppositename().empty());

    const auto selector = byName<HandlerSelectorsTable>(u("代理"));
    EXPECT_TRUE(selector.config.filter().all());
    EXPECT_EQ(selector.config.strategy(), x::SelectorConfig::LEAST_PING);
    EXPECT_EQ(selector.config.balancestrategy(), x::SelectorConfig::MEMORY);
    EXPECT_TRUE(selector.config.tag().empty());
}

TEST_F(DefaultData, ReopenRestoresTheBuiltInRowsTheWayEachModeSays) {
    rowCount();
    onWorker([](Connection& c) {
        x::GeositeConfig mine;
        mine.add_codes("my-code");
        updateWhere<AtomicDomainSetsTable>(c, {.geositeConfig = std::optional<x::GeositeConfig>(mine)},
                                           Condition::equals("name", "GFW"));
        updateWhere<AtomicDomainSetsTable>(c, {.useBloomFilter = true}, Condition::equals("name", QString::fromUtf8("私有")));
        x::GreatDomainSetConfig edited;
        edited.set_name("edited");
        updateWhere<GreatDomainSetsTable>(c, {.set = edited}, Condition::equals("name", QString::fromUtf8("黑名单代理")));
        x::GreatIPSetConfig editedIp;
        editedIp.add_innames("mine");
        updateWhere<GreatIpSetsTable>(c, {.greatIpSetConfig = editedIp},
                                      Condition::equals("name", QString::fromUtf8("黑名单代理")));
        deleteWhere<AppSetsTable>(c, Condition::equals("name", QString::fromUtf8("直连")));
    });
    QTemporaryDir moved;
    reopen(moved.path());
    EXPECT_EQ(rowCount(), 21);
    EXPECT_EQ(texts(byName<AtomicDomainSetsTable>("GFW").geositeConfig->codes()), QStringList{"my-code"});
    const auto privateSet = byName<AtomicDomainSetsTable>(u("私有"));
    EXPECT_TRUE(privateSet.useBloomFilter);
    EXPECT_EQ(QString::fromStdString(privateSet.geositeConfig->filepath()),
              QDir(moved.path()).filePath("geosite_simplified.dat"));
    EXPECT_EQ(QString::fromStdString(byName<AtomicDomainSetsTable>("CN").geositeConfig->filepath()),
              QDir(supportDir()).filePath("geosite_simplified.dat"))
        << "only the updated set follows the new path";
    EXPECT_EQ(texts(byName<GreatDomainSetsTable>(u("黑名单代理")).set.innames()), (QStringList{"GFW", u("自定义代理")}));
    EXPECT_EQ(texts(byName<GreatIpSetsTable>(u("黑名单代理")).greatIpSetConfig.innames()), QStringList{"mine"});
    EXPECT_EQ(byName<AppSetsTable>(u("直连")).name, u("直连"));
}

TEST_F(DefaultData, ALockedFileIsRetriedAndThenSucceeds) {
    onWorker([](Connection& c) { deleteWhere<AppSetsTable>(c, {}); });
    m_database.reset();

    auto holder = rawConnection();
    holder->exec("BEGIN IMMEDIATE");
    std::jthread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        holder->exec("COMMIT");
    });
    EXPECT_EQ(rowCount(), 21);
    EXPECT_GE(recorder.count(recorder.logs(), "debug Database locked, waiting 200ms before retry"), 1);
    EXPECT_GE(recorder.count(recorder.logs(), "error Error inserting default (attempt 1/5): database is locked"), 1);
    EXPECT_TRUE(recorder.reports().isEmpty());
}

} // namespace
