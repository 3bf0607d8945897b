#include "FileDownloader.h"
#include "GeoDataService.h"
#include "GeoPaths.h"
#include "LocalHttpServer.h"
using engine::testing::LocalHttpServer;
#include "TaskFailure.h"
#include "TestDoubles.h"
#include "ZipWriter.h"

#include "AppError.h"
#include "FakeClock.h"
#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace core;
using namespace core::testing;

namespace {

// A geo file the fake core accepts; the core refuses anything else.
const QByteArray kSite = "GEO site v2";
const QByteArray kIp = "GEO ip v2";

class GeoDataServiceTest : public ::testing::Test {
protected:
    GeoDataServiceTest() {
        m_core.process = [this] {
            for (const QString& file : {geositeFilePath(support()), geoIpFilePath(support())}) {
                if (!fileBytes(file).startsWith("GEO")) throw engine::AppError(QStringLiteral("invalid geo file"));
            }
        };
    }

    QString support() const { return m_dir.path(); }
    void serveGood() {
        m_server.serve("/a/geosite.dat", {200, kSite, -1});
        m_server.serve("/a/geoip.dat", {200, kIp, -1});
    }
    QStringList supportFiles() const { return QDir(support()).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir m_dir;
    LocalHttpServer m_server;
    FixedNodeSource m_nodes;
    RecordingGeoCoreCalls m_core;
    MemoryCoreFileSettings m_settings;
    engine::testing::FakeClock m_clock{QDateTime(QDate(2025, 6, 11), QTime(10, 0))};
    FileDownloader m_downloader{m_nodes, m_core};
    GeoSources m_sources{{m_server.url("/a/geosite.dat"), m_server.url("/b/geosite.dat")},
                         {m_server.url("/a/geoip.dat"), m_server.url("/b/geoip.dat")}};
    GeoDataService m_service{m_downloader, m_core, m_settings, m_clock, support(), m_sources, 1};
};

TEST_F(GeoDataServiceTest, FirstStartDownloadsBothProcessesThemAndRecordsTheTime) {
    serveGood();

    EXPECT_EQ(failureOf(m_service.makeGeoDataAvailable()), std::nullopt);

    EXPECT_EQ(fileBytes(geositeFilePath(support())), kSite);
    EXPECT_EQ(fileBytes(geoIpFilePath(support())), kIp);
    EXPECT_EQ(m_core.processCount, 1);
    EXPECT_EQ(m_settings.storedLastGeoUpdate, m_clock.now().toMSecsSinceEpoch());
    EXPECT_EQ(supportFiles(), (QStringList{"geoip.dat", "geosite.dat"}));
}

// A run that ended during a download left its temporary file; the next run's service removes
// such files and nothing else.
TEST_F(GeoDataServiceTest, TheNextRunRemovesTheTemporaryFilesOfDownloadsCutByTheEnd) {
    for (const char* name : {"geosite.dat.tmp.1797555464124", "geoip.dat.tmp.1797555464125", "geoip.dat.tmp.notes",
                             "geoip.dat.tmp.", "other.dat.tmp.1797555464126", "geoip.dat"})
        writeFile(QDir(support()).filePath(QString::fromLatin1(name)), "part");
    const GeoDataService next{m_downloader, m_core, m_settings, m_clock, support(), m_sources, 1};
    EXPECT_EQ(supportFiles(),
              (QStringList{"geoip.dat", "geoip.dat.tmp.", "geoip.dat.tmp.notes", "other.dat.tmp.1797555464126"}));
}

TEST_F(GeoDataServiceTest, PresentFilesNeedNoDownload) {
    writeFile(geositeFilePath(support()), "GEO old site");
    writeFile(geoIpFilePath(support()), "GEO old ip");

    EXPECT_EQ(failureOf(m_service.makeGeoDataAvailable()), std::nullopt);

    EXPECT_TRUE(m_server.requests().isEmpty());
    EXPECT_EQ(m_core.processCount, 0);
}

TEST_F(GeoDataServiceTest, ConcurrentCallersShareOneRunAndAllGetItsFailure) {
    // Every mirror answers 404 and the core has no route either.
    QCoro::Task<> first = m_service.downloadGeo();
    QCoro::Task<> second = m_service.downloadGeo();
    EXPECT_TRUE(m_service.isDownloading());

    EXPECT_EQ(failureOf(std::move(first)), QStringLiteral("all download failed"));
    EXPECT_EQ(failureOf(std::move(second)), QStringLiteral("all download failed"));

    EXPECT_FALSE(m_service.isDownloading());
    EXPECT_EQ(m_server.requestCount("/a/geosite.dat"), 1);
    EXPECT_EQ(m_server.requestCount("/b/geoip.dat"), 1);
    EXPECT_EQ(m_core.downloads.size(), 4u);
    EXPECT_EQ(m_core.processCount, 0);
    EXPECT_EQ(m_settings.storedLastGeoUpdate, std::nullopt);
}

TEST_F(GeoDataServiceTest, FailedRunKeepsTheFilesThatWorked) {
    struct Case {
        const char* name;
        LocalHttpServer::Reply site;
        LocalHttpServer::Reply ip;
        const char* error;
    };
    const Case cases[] = {
        // An error page with status 200 replaces geosite.dat; the core refuses it.
        {"bad_body", {200, "<html>rate limited</html>", -1}, {200, kIp, -1}, "invalid geo file"},
        // geosite.dat arrives, geoip.dat does not.
        {"one_file_missing", {200, kSite, -1}, {404, "", -1}, "all download failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(geositeFilePath(support()), "GEO old site");
        writeFile(geoIpFilePath(support()), "GEO old ip");
        m_settings.storedLastGeoUpdate = 42;
        m_server.serve("/a/geosite.dat", c.site);
        m_server.serve("/a/geoip.dat", c.ip);

        EXPECT_EQ(failureOf(m_service.downloadGeo()), QString::fromLatin1(c.error));

        EXPECT_EQ(fileBytes(geositeFilePath(support())), "GEO old site");
        EXPECT_EQ(fileBytes(geoIpFilePath(support())), "GEO old ip");
        EXPECT_EQ(supportFiles(), (QStringList{"geoip.dat", "geosite.dat"}));
        EXPECT_EQ(m_settings.storedLastGeoUpdate, 42);
    }
}

TEST_F(GeoDataServiceTest, RefusedFirstDownloadLeavesNoFileThatLooksUsable) {
    m_server.serve("/a/geosite.dat", {200, "<html>", -1});
    m_server.serve("/a/geoip.dat", {200, kIp, -1});

    EXPECT_EQ(failureOf(m_service.makeGeoDataAvailable()), QStringLiteral("invalid geo file"));
    EXPECT_TRUE(supportFiles().isEmpty());

    // The next need tries again instead of taking the refused pair as present.
    serveGood();
    EXPECT_EQ(failureOf(m_service.makeGeoDataAvailable()), std::nullopt);
    EXPECT_EQ(fileBytes(geositeFilePath(support())), kSite);
}

TEST_F(GeoDataServiceTest, SuccessfulRefreshReplacesThePairAndDropsTheBackups) {
    writeFile(geositeFilePath(support()), "GEO old site");
    writeFile(geoIpFilePath(support()), "GEO old ip");
    serveGood();

    EXPECT_EQ(failureOf(m_service.downloadGeo()), std::nullopt);

    EXPECT_EQ(fileBytes(geositeFilePath(support())), kSite);
    EXPECT_EQ(fileBytes(geoIpFilePath(support())), kIp);
    EXPECT_EQ(supportFiles(), (QStringList{"geoip.dat", "geosite.dat"}));
}

TEST_F(GeoDataServiceTest, FileOnlyTheNodesCanReachIsFetchedThroughTheCore) {
    m_server.serve("/a/geosite.dat", {200, kSite, -1});
    m_nodes.nodes = {outboundNamed("5"), outboundNamed("2")};
    m_core.downloadContent = [](const x::api::DownloadRequest& request) -> std::optional<QByteArray> {
        if (QString::fromStdString(request.url()).endsWith(QLatin1String("/a/geoip.dat"))) return kIp;
        return std::nullopt;
    };

    EXPECT_EQ(failureOf(m_service.downloadGeo()), std::nullopt);

    EXPECT_EQ(fileBytes(geoIpFilePath(support())), kIp);
    ASSERT_EQ(m_core.downloads.size(), 1u);
    EXPECT_EQ(m_core.downloads[0].dest(), geoIpFilePath(support()).toStdString());
    EXPECT_EQ(m_core.processCount, 1);
}

} // namespace
