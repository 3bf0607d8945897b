#include "StoreCoreFileSettings.h"

#include "SettingsStore.h"

#include <QDateTime>

namespace host {

std::optional<qint64> StoreCoreFileSettings::lastGeoUpdate() const {
    const std::optional<QDateTime> time = m_settings.lastGeoUpdate();
    if (!time) return std::nullopt;
    return time->toMSecsSinceEpoch();
}

QCoro::Task<> StoreCoreFileSettings::setLastGeoUpdate(qint64 msecsSinceEpoch) {
    m_settings.setLastGeoUpdate(QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch));
    co_return;
}

QString StoreCoreFileSettings::wintunArchiveUrl() const { return QString::fromLatin1(core::kDefaultWintunArchiveUrl); }

QString StoreCoreFileSettings::wintunArchiveSha256() const {
    return QString::fromLatin1(core::kDefaultWintunArchiveSha256);
}

} // namespace host
