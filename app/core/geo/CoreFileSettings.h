#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace core {

// The official Wintun 0.14.1 release and the SHA-256 its publisher gives for it.
inline constexpr const char* kDefaultWintunArchiveUrl = "https://www.wintun.net/builds/wintun-0.14.1.zip";
inline constexpr const char* kDefaultWintunArchiveSha256 =
    "07c256185d6ee3652e09fa55c0b673e2624b565e02c4b9091c79ca7d2f24ef51";

// The settings that geo data and the driver fetch read and write.
class CoreFileSettings {
public:
    virtual ~CoreFileSettings() = default;
    // Milliseconds since the epoch of the last successful geo download; none before the first.
    virtual std::optional<qint64> lastGeoUpdate() const = 0;
    virtual QCoro::Task<> setLastGeoUpdate(qint64 msecsSinceEpoch) = 0;
    // The driver archive and its pinned hash (hex); the defaults above when not set.
    virtual QString wintunArchiveUrl() const = 0;
    virtual QString wintunArchiveSha256() const = 0;
};

} // namespace core
