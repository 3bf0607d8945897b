#pragma once

#include "CoreConfigBuilder.h"
#include "CoreLoggerSettings.h"
#include "SettingsStore.h"
#include "StoreConfigSettings.h"

#include "AppDatabase.h"
#include "SqlValue.h"

#include <QStringList>
#include <QTemporaryDir>

#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace core::testing {

// How the builder's collaborators answer, and what they were asked.
struct FakeServices {
    int nextPort = 41001;
    std::vector<int> portRequests;  // the count asked for, per request
    std::vector<int> scriptedPorts;  // handed out first when set
    std::optional<QString> portFailure;
    int wintunCalls = 0;
    std::optional<QString> wintunFailure;
    std::function<void()> duringEnsureWintun;  // runs while the build waits for the driver
    int v6Calls = 0;
    bool v6Answer = false;
    std::optional<QString> v6Failure;
    int writeStaticGeoCalls = 0;
    int downloadGeoCalls = 0;
    std::optional<QString> downloadFailure;
    bool downloadWritesFiles = true;  // before failing, when it fails
    QStringList notices;  // "show <seconds> <text>" and "hide"
    logging::CoreLoggerSettings logger;
    settings::Language language = settings::Language::en;
};

// A message from its text form; the test fails on a parse error.
template <typename Message>
Message fromText(const std::string& text) {
    Message message;
    EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(text, &message)) << text;
    return message;
}

// A fresh support folder per test with a real database file holding the built-in rows (as the
// database's default data writes them, plus one entry in each custom set), an empty settings
// store, the simplified geo files present and the full ones absent, and a builder over them and
// fake collaborators.
class ConfigFixture : public ::testing::Test {
public:
    ConfigFixture();
    ~ConfigFixture() override;

    QString supportDir() const { return m_dir.path(); }
    QString supportPath(const QString& name) const { return m_dir.filePath(name); }
    db::AppDatabase& database() { return *m_database; }
    settings::SettingsStore& settings() { return *m_store; }
    CoreConfigBuilder& builder() { return *m_builder; }

    x::YxConfig build(std::optional<std::string> certificate = std::nullopt);
    // "" when the build succeeds, else the error's kind and text: "CoreConfigException: ..." or
    // "AppError: ...".
    std::string buildError();

    // Queues one statement with bound values; the queue runs in one transaction on the database
    // worker before the next build, or at flush().
    void sql(const QString& statement, std::vector<db::SqlValue> values = {});
    void flush();
    static QByteArray blob(const google::protobuf::Message& message);

    void insertAtomicDomainSet(const QString& name, std::optional<x::GeositeConfig> geosite = std::nullopt,
                               const std::vector<x::common::geo::Domain>& domains = {});
    void insertGreatDomainSet(const QString& name, const QString& oppositeName, const std::vector<QString>& inNames,
                              const std::vector<QString>& exNames);
    void insertAtomicIpSet(const QString& name, std::optional<x::GeoIPConfig> geoip = std::nullopt,
                           const std::vector<x::common::geo::CIDR>& cidrs = {}, bool inverse = false);
    void insertGreatIpSet(const QString& name, const std::vector<QString>& inNames, const std::vector<QString>& exNames);
    void insertApp(const QString& setName, const x::AppId& appId);
    void insertCustomMode(const QString& name, const x::RouterConfig& router, const x::DnsRules& dns = {});
    void insertDnsServer(const x::DnsServerConfig& server);
    void insertNode(std::int64_t id, const x::HandlerConfig& config);
    void insertSelector(const QString& name, const x::SelectorConfig& config);
    void touch(const QString& name);

    FakeServices services;

private:
    void clearTables();
    void insertDefaultRows();

    static QString temporaryTemplate();

    QTemporaryDir m_dir{temporaryTemplate()};
    std::vector<std::pair<QString, std::vector<db::SqlValue>>> m_pending;
    std::unique_ptr<db::AppDatabase> m_database;
    std::unique_ptr<settings::SettingsStore> m_store;
    std::unique_ptr<StoreConfigSettings> m_configSettings;
    std::unique_ptr<CoreConfigBuilder> m_builder;
};

} // namespace core::testing
