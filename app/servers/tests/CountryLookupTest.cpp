#include "AppError.h"
#include "CapturedLog.h"
#include "CountryLookup.h"
#include "RunTask.h"

#include <QMap>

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
    EXPECT_EQ(runTask(getCountryCode("203.0.113.5", geo.lookup(), servers::systemResolver())), std::optional<QString>("JP"));
    EXPECT_EQ(geo.asked, QStringList{"203.0.113.5"});
    geo.countries.clear();
    EXPECT_EQ(runTask(getCountryCode("2001:db8::1", geo.lookup(), servers::systemResolver())), std::nullopt)
        << "no country known";
}

// A resolver of the test's own: the names it knows, and every name it was asked.
struct FakeResolver {
    QMap<QString, QString> addresses{{"servers.example", "198.51.100.7"}};
    QStringList asked;
    servers::NameResolver resolver() {
        return [this](QString name) -> QCoro::Task<QString> {
            asked << name;
            co_return addresses.value(name, name);
        };
    }
};

TEST(CountryLookup, ADomainIsResolvedFirstAndAnAddressIsNot) {
    FakeGeoIp geo;
    FakeResolver names;
    EXPECT_EQ(runTask(getCountryCode("servers.example", geo.lookup(), names.resolver())), std::optional<QString>("JP"));
    EXPECT_EQ(names.asked, QStringList{"servers.example"});
    EXPECT_EQ(geo.asked, QStringList{"198.51.100.7"});

    runTask(getCountryCode("203.0.113.5", geo.lookup(), names.resolver()));
    EXPECT_EQ(names.asked, QStringList{"servers.example"}) << "an address needs no resolver";
}

TEST(CountryLookup, FailuresGiveNoneAfterOneDebugLine) {
    FakeGeoIp geo;
    FakeResolver names;
    geo.fails = true;
    engine::testing::CapturedLog log;
    EXPECT_EQ(runTask(getCountryCode("nosuchhost.invalid", geo.lookup(), names.resolver())), std::nullopt);
    EXPECT_EQ(geo.asked, QStringList{"nosuchhost.invalid"}) << "an unresolved name is asked as it is";
    EXPECT_TRUE(log.contains("getCountryCode error: no geo data")) << log.text();
}

} // namespace
