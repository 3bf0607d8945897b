#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <benchmark/benchmark.h>

namespace core {
class FileDownloader;
class XApiClient;
} // namespace core

namespace bench {

// Where a start looks for its geo files: the support folder, and two mirrors per file that
// nothing answers, so every file falls back through the nodes on each of them.
struct GeoStartSetup {
    QString supportDirectory;
    QList<QUrl> geositeMirrors;
    QList<QUrl> geoIpMirrors;
};

// A start's geo step (makeGeoDataAvailable) without the files, both fetched at once through
// the fallback, beside a start that finds them, in alternating order: each side's peak and
// what stays resident after it, medians of the rounds with their spread.
void measureGeoStart(benchmark::State& state, core::FileDownloader& downloader, core::XApiClient& client,
                     const GeoStartSetup& setup);

} // namespace bench
