#pragma once

#include "SingleFlight.h"

#include <QCoroTask>
#include <QString>

namespace core {

class CoreFileSettings;
class FileDownloader;

// Makes sure the Wintun driver library for this machine lies in the support directory,
// fetching the pinned release archive when it is missing. Only the Windows build calls it (the
// Linux tunnel needs no driver download); it is built and tested everywhere.
class WintunInstaller {
public:
    // architecture: normally hostArchitecture().
    WintunInstaller(FileDownloader& downloader, CoreFileSettings& settings, QString supportDirectory,
                    QString cacheDirectory, QString architecture);
    ~WintunInstaller();
    WintunInstaller(const WintunInstaller&) = delete;
    WintunInstaller& operator=(const WintunInstaller&) = delete;

    // Completes once wintun/bin/<arch>/wintun.dll exists. Calls made while a fetch runs share
    // it and its failure. The archive must match the pinned SHA-256 before anything of it is
    // unpacked.
    QCoro::Task<> ensureWintun();

private:
    QCoro::Task<> fetchAndUnpack();

    FileDownloader& m_downloader;
    CoreFileSettings& m_settings;
    QString m_supportDirectory;
    QString m_cacheDirectory;
    QString m_architecture;
    engine::SingleFlight m_flight;
};

} // namespace core
