#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

namespace core {

class FallbackNodeSource;
class GeoCoreCalls;

// Downloads a file directly and, when that fails, lets the running core fetch it through the
// user's nodes.
class FileDownloader {
public:
    FileDownloader(FallbackNodeSource& nodes, GeoCoreCalls& core);
    FileDownloader(const FileDownloader&) = delete;
    FileDownloader& operator=(const FileDownloader&) = delete;

    // Completes when dest holds the file; the error of the fallback when both ways fail.
    QCoro::Task<> download(QUrl url, QString dest);
    // Tries download() for each address in turn; fails with "all download failed".
    QCoro::Task<> downloadFromMirrors(QList<QUrl> urls, QString dest);

private:
    QCoro::Task<> downloadThroughNodes(QUrl url, QString dest);

    FallbackNodeSource& m_nodes;
    GeoCoreCalls& m_core;
};

} // namespace core
