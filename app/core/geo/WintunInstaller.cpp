#include "WintunInstaller.h"

#include "AppError.h"
#include "CoreFileSettings.h"
#include "FileDownloader.h"
#include "FileReplace.h"
#include "GeoPaths.h"
#include "Log.h"
#include "PrivateFiles.h"
#include "WintunArchive.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QUrl>

#include <optional>

namespace core {

namespace {

// The driver comes over https only; plain http is left to servers on this machine.
QUrl checkedArchiveUrl(const QString& text) {
    const QUrl url(text);
    if (url.scheme() == QLatin1String("https") && !url.host().isEmpty()) return url;
    if (url.scheme() == QLatin1String("http") && QHostAddress(url.host()).isLoopback()) return url;
    throw engine::AppError(QStringLiteral("the Wintun archive address must use https: ") + text);
}

// The downloaded archive goes away whatever happens to it.
class ArchiveFile {
public:
    explicit ArchiveFile(QString path) : m_path(std::move(path)) {}
    ~ArchiveFile() {
        if (QFileInfo::exists(m_path)) removeFileQuietly(m_path);
    }
    ArchiveFile(const ArchiveFile&) = delete;
    ArchiveFile& operator=(const ArchiveFile&) = delete;
    const QString& path() const { return m_path; }

private:
    QString m_path;
};

} // namespace

WintunInstaller::WintunInstaller(FileDownloader& downloader, CoreFileSettings& settings, QString supportDirectory,
                                 QString cacheDirectory, QString architecture)
    : m_downloader(downloader),
      m_settings(settings),
      m_supportDirectory(std::move(supportDirectory)),
      m_cacheDirectory(std::move(cacheDirectory)),
      m_architecture(std::move(architecture)) {}

WintunInstaller::~WintunInstaller() = default;

QCoro::Task<> WintunInstaller::ensureWintun() {
    const std::function<QCoro::Task<>()> work = [this] { return fetchAndUnpack(); };
    co_await m_flight.run(work);
}

QCoro::Task<> WintunInstaller::fetchAndUnpack() {
    const QString bin = wintunBinDirectory(m_supportDirectory);
    engine::logDebug(QStringLiteral("CPU Architecture: ") + m_architecture);
    const QString dll = QDir(bin).filePath(m_architecture + QStringLiteral("/wintun.dll"));
    if (QFileInfo::exists(dll)) co_return;

    QDir wintun(QDir(m_supportDirectory).filePath(QStringLiteral("wintun")));
    if (wintun.exists() && !wintun.removeRecursively()) {
        throw engine::AppError(QStringLiteral("cannot remove ") + wintun.path());
    }

    const QUrl url = checkedArchiveUrl(m_settings.wintunArchiveUrl());
    const QString expectedSha256 = m_settings.wintunArchiveSha256();
    engine::makePrivateFolder(m_cacheDirectory);
    const ArchiveFile zip(QDir(m_cacheDirectory)
                              .filePath(QStringLiteral("wintun-zip.") + QString::number(QDateTime::currentMSecsSinceEpoch())));
    co_await m_downloader.download(url, zip.path());

    verifySha256(zip.path(), expectedSha256);
    extractWintunLibraries(zip.path(), m_supportDirectory, m_architecture);
    engine::logDebug(QStringLiteral("Wintun DLL downloaded and extracted to ") + dll);
}

} // namespace core
