#pragma once

#include "NodeDownload.h"
#include "SharedPromise.h"
#include "SingleFlight.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

#include <memory>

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

    // Completes when dest holds the file; when both ways fail, the error names both reasons.
    QCoro::Task<> download(QUrl url, QString dest);
    // Tries download() for each address in turn; fails with "all download failed: " and the last one's reason.
    QCoro::Task<> downloadFromMirrors(QList<QUrl> urls, QString dest);

    // Whether the nodes of a fallback are still held; none once no download runs.
    bool holdsNodes() const { return m_nodes != nullptr; }

private:
    class Run;

    QCoro::Task<> downloadThroughNodes(QUrl url, QString dest);
    QCoro::Task<> readNodes();

    FallbackNodeSource& m_source;
    GeoCoreCalls& m_core;
    // Downloads that overlap (a start fetches both geo files, each over two mirrors) share one
    // read of the nodes; the last one to end drops it and gives the heap back.
    int m_runs = 0;
    EncodedNodes m_nodes;
    engine::SingleFlight m_read;
    // The core decodes every node of a request it is given: requests in turn, not at once, so
    // that it holds one decoded list, not one per file. Fulfilled when the last one queued ends.
    std::shared_ptr<engine::SharedPromise<>> m_lastCoreTurn;
};

} // namespace core
