#pragma once

#include "RunConfigBuilder.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace engine {
template <typename T>
class SharedPromise;
}

namespace db {
class AppDatabase;
}

namespace settings {
class SettingsStore;
} // namespace settings

namespace core::testing {

// Builds the smallest configuration the development core starts: the inbound mode and the
// proxy share from the settings, fresh free ports, the selectors "代理" and "my-selector", and a
// geo section that names the database's state ("snapshot-<n>", n the rows written so far), so
// tests can tell snapshots apart and two builds of unchanged rows carry the same geo.
class FakeRunConfigBuilder final : public RunConfigBuilder {
public:
    FakeRunConfigBuilder(const settings::SettingsStore& settings, db::AppDatabase& database);
    ~FakeRunConfigBuilder() override;

    QCoro::Task<x::YxConfig> buildRunConfig(std::optional<std::string> certificate) override;

    // The geo section's name for the rows as they are now.
    QCoro::Task<std::string> snapshotName();

    // Holds every build after reading the settings until release() is called.
    void hold();
    void release();

    int builds = 0;
    // The next build throws CoreConfigException with this text.
    std::optional<QString> failNext;
    // Every build throws with this text (the rules no longer build).
    std::optional<QString> failAlways;
    // The next builds give the control service these ports, one a build, before fresh ones.
    std::vector<int> grpcPorts;

private:
    const settings::SettingsStore& m_settings;
    db::AppDatabase& m_database;
    std::shared_ptr<engine::SharedPromise<void>> m_gate;
};

} // namespace core::testing
