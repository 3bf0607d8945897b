#include "AppError.h"
#include "CapturedLog.h"
#include "CountryLookup.h"
#include "RunTask.h"

#include <gtest/gtest.h>

using servers::getCountryCode;
using engine::testing::runTask;

namespace {

// Records the addresses asked for and answers with the given countries, or fails.
struct FakeGeoIp {
    QStringList asked;
    QStringList countries{"JP"};
    bool fails = false;
    servers::GeoIpLookup lookup() {
        return [this](x::api::GeoIPRequest request) -> QCoro::Task<x::api::GeoIPResponse> {
            for (const auto& ip : request.ips()) asked << QString::fromStdString(ip);
            if (fails) throw engine::AppError("no geo data");
            x::api::GeoIPResponse response;
            for (const QString& c : countries) response.add_countries(c.toStdString());
            co_return response;
        };
    }
};

TEST(CountryLookup, AnAddressIsAskedUnchangedAndTheFirstCountryWins) {
    FakeGeoIp geo;
    geo.countries = {"JP", "US"};
    EXPECT_EQ(runTask(getCountryCode("203.0.113.5", geo.lookup())), std::optional<QString>("JP"));
    EXPECT_EQ(geo.asked, QStringList{"203.0.113.5"});
    geo.countries.clear();
    EXPECT_EQ(runTask(getCountryCode("2001:db8::1", geo.lookup())), std::nullopt) << "no country known";
}

TEST(CountryLookup, ADomainIsResolvedFirst) {
    FakeGeoIp geo;
    runTask(getCountryCode("localhost", geo.lookup()));
    ASSERT_EQ(geo.asked.size(), 1);
    EXPECT_TRUE(geo.asked[0] == "127.0.0.1" || geo.asked[0] == "::1") << geo.asked[0].toStdString();
}

TEST(CountryLookup, FailuresGiveNoneAfterOneDebugLine) {
    FakeGeoIp geo;
    geo.fails = true;
    engine::testing::CapturedLog log;
    EXPECT_EQ(runTask(getCountryCode("nosuchhost.invalid", geo.lookup())), std::nullopt);
    EXPECT_EQ(geo.asked, QStringList{"nosuchhost.invalid"}) << "an unresolved name is asked as it is";
    EXPECT_TRUE(log.contains("getCountryCode error: no geo data")) << log.text();
}

} // namespace
