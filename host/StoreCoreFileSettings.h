#pragma once

#include "geo/CoreFileSettings.h"

namespace settings {
class SettingsStore;
} // namespace settings

namespace host {

// The geo-data record in the settings store. This desktop needs no TUN driver download, so
// the driver archive is the pinned default.
class StoreCoreFileSettings final : public core::CoreFileSettings {
public:
    explicit StoreCoreFileSettings(settings::SettingsStore& settings) : m_settings(settings) {}

    std::optional<qint64> lastGeoUpdate() const override;
    QCoro::Task<> setLastGeoUpdate(qint64 msecsSinceEpoch) override;
    QString wintunArchiveUrl() const override;
    QString wintunArchiveSha256() const override;

private:
    settings::SettingsStore& m_settings;
};

} // namespace host
