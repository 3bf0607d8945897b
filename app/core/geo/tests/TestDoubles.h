#pragma once

#include "CoreFileSettings.h"
#include "FallbackNodeSource.h"
#include "GeoCoreCalls.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace core::testing {

// The core's download and geo processing, recorded; each can be made to fail.
class RecordingGeoCoreCalls final : public GeoCoreCalls {
public:
    QCoro::Task<x::api::DownloadResponse> download(NodeDownload download) override;
    QCoro::Task<> processGeoFiles() override;

    std::vector<x::api::DownloadRequest> downloads;
    int processCount = 0;
    // The bytes the core writes to dest; none (or no function) fails the call with "no route",
    // as a core without a working node would.
    std::function<std::optional<QByteArray>(const x::api::DownloadRequest&)> downloadContent;
    // Throws to fail the processing (for example when a file is not a geo file).
    std::function<void()> process = [] {};
};

class FixedNodeSource final : public FallbackNodeSource {
public:
    QCoro::Task<EncodedNodes> usableNodesFastestFirst() override;
    std::vector<x::HandlerConfig> nodes;
};

class MemoryCoreFileSettings final : public CoreFileSettings {
public:
    std::optional<qint64> lastGeoUpdate() const override { return storedLastGeoUpdate; }
    QCoro::Task<> setLastGeoUpdate(qint64 msecsSinceEpoch) override;
    QString wintunArchiveUrl() const override { return archiveUrl; }
    QString wintunArchiveSha256() const override { return archiveSha256; }

    std::optional<qint64> storedLastGeoUpdate;
    QString archiveUrl = QString::fromLatin1(kDefaultWintunArchiveUrl);
    QString archiveSha256 = QString::fromLatin1(kDefaultWintunArchiveSha256);
};

x::HandlerConfig outboundNamed(const QString& tag);

// A geo data file of one entry, the country code being code (at most 125 bytes).
QByteArray geoListNamed(const QByteArray& code);

} // namespace core::testing
