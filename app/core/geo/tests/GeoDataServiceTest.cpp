/*
 * Runs the geo data service against a loopback HTTP server and a fake core that records its calls,
 * inside a temporary directory. A run fetches both files from the server, or through the core when
 * the server has none, lets the core process them and then stores the update time. Each test sets
 * the replies and the core's behaviour first, turns the service's task into an optional failure
 * text with failureOf, and then checks the files, the counters and the stored time together.
 */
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

// Geo files the fake core accepts; it refuses those whose first country is not "GEO...".
const QByteArray kSite = geoListNamed("GEO site v2");
const QByteArray kIp = geoListNamed("GEO ip v2");

class GeoDataServiceTest : public ::testing::Test {
protected:
    // The check skips four bytes, so a list made by geoListNamed passes if its name starts with
    // GEO. Plain text such as "GEO old site" would be refused, since "old site" is what remains.
    // It reads the final paths, so the new pair must already be in place when the core is asked.
    GeoDataServiceTest() {
        m_core.process = [this] {
            for (const QString& file : {geositeFilePath(support()), geoIpFilePath(support())}) {
                if (!fileBytes(file).mid(4).startsWith("GEO")) throw engine::AppError(QStringLiteral("invalid geo file"));
            }
        };
    }

    QString support() const { return m_dir.path(); }
    // Serves the /a mirrors only. No test here serves /b, so those URLs answer 404. The -1 sends
    // the body whole.
    void serveGood() {
        m_server.serve("/a/geosite.dat", {200, kSite, -1});
        m_server.serve("/a/geoip.dat", {200, kIp, -1});
    }
    // Lists every plain file sorted by name, so a comparison with the expected names also catches
    // leftover temporary files and backups.
    QStringList supportFiles() const { return QDir(support()).entryList(QDir::Files, QDir::Name); }

    // Members are built in this order and destroyed in reverse: m_sources needs the port m_server
    // already listens on, and m_service takes the objects declared above it.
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
    // The fake clock stands still during the run, so the stored milliseconds can be compared
    // exactly.
    EXPECT_EQ(m_settings.storedLastGeoUpdate, m_clock.now().toMSecsSinceEpoch());
    EXPECT_EQ(supportFiles(), (QStringList{"geoip.dat", "geosite.dat"}));
}

// A run that ended during a download left its temporary file; the next run's service removes
// such files and nothing else.
TEST_F(GeoDataServiceTest, TheNextRunRemovesTheTemporaryFilesOfDownloadsCutByTheEnd) {
    // Only the first two names are a geo file's name plus ".tmp." and digits. The others each miss
    // one part: the digits, any suffix at all, a geo file's name, or the temporary ending.
    for (const char* name : {"geosite.dat.tmp.1797555464124", "geoip.dat.tmp.1797555464125", "geoip.dat.tmp.notes",
                             "geoip.dat.tmp.", "other.dat.tmp.1797555464126", "geoip.dat"})
        writeFile(QDir(support()).filePath(QString::fromLatin1(name)), "part");
    // The clean-up happens in the constructor, as nothing is called on this object. The fixture's
    // own service was built while the directory was still empty, so a second one is needed.
    const GeoDataService next{m_downloader, m_core, m_settings, m_clock, support(), m_sources, 1};
    EXPECT_EQ(supportFiles(),
              (QStringList{"geoip.dat", "geoip.dat.tmp.", "geoip.dat.tmp.notes", "other.dat.tmp.1797555464126"}));
}

// Presence alone decides: the fake core would refuse these contents, and no update time is stored,
// yet neither the server nor the core is asked.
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
    // QCoro tasks start running when they are called, so the first run is already under way here
    // and the second call has to join it.
    QCoro::Task<> second = m_service.downloadGeo();
    EXPECT_TRUE(m_service.isDownloading());

    const QString failure = QStringLiteral("all download failed: download failed: 404; through the nodes: no route");
    EXPECT_EQ(failureOf(std::move(first)), failure);
    EXPECT_EQ(failureOf(std::move(second)), failure);

    EXPECT_FALSE(m_service.isDownloading());
    EXPECT_EQ(m_server.requestCount("/a/geosite.dat"), 1);
    EXPECT_EQ(m_server.requestCount("/b/geoip.dat"), 1);
    // Two files with two mirrors each make four fallbacks through the core. Separate runs for the
    // two callers would make eight.
    EXPECT_EQ(m_core.downloads.size(), 4u);
    EXPECT_EQ(m_core.processCount, 0);
    EXPECT_EQ(m_settings.storedLastGeoUpdate, std::nullopt);
}

TEST_F(GeoDataServiceTest, FailedRunKeepsTheFilesThatWorked) {
    struct Case {
        const char* name;
        // These are the replies of the /a mirrors. In the cut case the announced length is that of
        // the shortened body, so HTTP sees a complete download and only the check of the content
        // can notice the missing three bytes.
        LocalHttpServer::Reply site;
        LocalHttpServer::Reply ip;
        const char* error;
    };
    const Case cases[] = {
        // An error page with status 200 is no geo file: the core is not even asked.
        {"error_page", {200, "<html>rate limited</html>", -1}, {200, kIp, -1}, "is not a GeoSite or GeoIP file"},
        {"cut_in_an_entry", {200, kSite.left(kSite.size() - 3), -1}, {200, kIp, -1}, "is not a GeoSite or GeoIP file"},
        {"empty", {200, "", -1}, {200, kIp, -1}, "is not a GeoSite or GeoIP file"},
        // A geo file the core still refuses.
        {"refused_by_the_core", {200, geoListNamed("XX"), -1}, {200, kIp, -1}, "invalid geo file"},
        // geosite.dat arrives, geoip.dat does not.
        {"one_file_missing", {200, kSite, -1}, {404, "", -1}, "all download failed: download failed: 404"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old pair is written anew for each case, so no case depends on what the one before
        // left behind.
        writeFile(geositeFilePath(support()), "GEO old site");
        writeFile(geoIpFilePath(support()), "GEO old ip");
        // An arbitrary marker: it must survive, because only a run that succeeds may store a time.
        m_settings.storedLastGeoUpdate = 42;
        m_server.serve("/a/geosite.dat", c.site);
        m_server.serve("/a/geoip.dat", c.ip);

        const std::optional<QString> failure = failureOf(m_service.downloadGeo());
        ASSERT_TRUE(failure.has_value());
        // Compares a part only, since the full text also carries details such as the file's path
        // or the failure through the nodes.
        EXPECT_TRUE(failure->contains(QLatin1String(c.error))) << failure->toStdString();

        // Both old files must be back even where only one download was bad, because the two are
        // replaced as a pair. In refused_by_the_core the new pair was already in place when the
        // core threw.
        EXPECT_EQ(fileBytes(geositeFilePath(support())), "GEO old site");
        EXPECT_EQ(fileBytes(geoIpFilePath(support())), "GEO old ip");
        EXPECT_EQ(supportFiles(), (QStringList{"geoip.dat", "geosite.dat"}));
        EXPECT_EQ(m_settings.storedLastGeoUpdate, 42);
    }
}

TEST_F(GeoDataServiceTest, RefusedFirstDownloadLeavesNoFileThatLooksUsable) {
    m_server.serve("/a/geosite.dat", {200, "<html>", -1});
    m_server.serve("/a/geoip.dat", {200, kIp, -1});

    EXPECT_EQ(failureOf(m_service.makeGeoDataAvailable()),
              QStringLiteral("the download of %1 is not a GeoSite or GeoIP file").arg(geositeFilePath(support())));
    // The good geoip.dat must go as well, so that no half of a refused pair stays behind.
    EXPECT_TRUE(supportFiles().isEmpty());

    // The next need tries again instead of taking the refused pair as present.
    serveGood();
    EXPECT_EQ(failureOf(m_service.makeGeoDataAvailable()), std::nullopt);
    EXPECT_EQ(fileBytes(geositeFilePath(support())), kSite);
}

// The start's download and the schedule's have nobody to show their failure: the reporter does.
TEST_F(GeoDataServiceTest, ARunNobodyAwaitsTellsItsFailureToTheReporter) {
    QStringList told;
    m_service.setBackgroundFailureReporter([&told](const engine::AppError& e) { told << e.text(); });
    m_server.serve("/a/geosite.dat", {200, "<!DOCTYPE html><html>captive portal</html>", -1});
    m_server.serve("/a/geoip.dat", {200, kIp, -1});

    // The background wrapper ends without a failure although the download failed; the reporter is
    // the only place where the error shows.
    EXPECT_EQ(failureOf(m_service.downloadInBackground(m_service.makeGeoDataAvailable())), std::nullopt);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(QLatin1String("is not a GeoSite or GeoIP file"))) << told[0].toStdString();

    serveGood();
    EXPECT_EQ(failureOf(m_service.downloadInBackground(m_service.makeGeoDataAvailable())), std::nullopt);
    // Still the one report from the first run: a successful run tells the reporter nothing.
    EXPECT_EQ(told.size(), 1);
}

TEST_F(GeoDataServiceTest, SuccessfulRefreshReplacesThePairAndDropsTheBackups) {
    writeFile(geositeFilePath(support()), "GEO old site");
    writeFile(geoIpFilePath(support()), "GEO old ip");
    serveGood();

    // Calls downloadGeo because makeGeoDataAvailable would leave the present pair as it is.
    EXPECT_EQ(failureOf(m_service.downloadGeo()), std::nullopt);

    EXPECT_EQ(fileBytes(geositeFilePath(support())), kSite);
    EXPECT_EQ(fileBytes(geoIpFilePath(support())), kIp);
    EXPECT_EQ(supportFiles(), (QStringList{"geoip.dat", "geosite.dat"}));
}

TEST_F(GeoDataServiceTest, FileOnlyTheNodesCanReachIsFetchedThroughTheCore) {
    m_server.serve("/a/geosite.dat", {200, kSite, -1});
    m_nodes.nodes = {outboundNamed("5"), outboundNamed("2")};
    // Matches the end of the URL because the server's port differs from run to run. Any other URL
    // gets no content from the core.
    m_core.downloadContent = [](const x::api::DownloadRequest& request) -> std::optional<QByteArray> {
        if (QString::fromStdString(request.url()).endsWith(QLatin1String("/a/geoip.dat"))) return kIp;
        return std::nullopt;
    };

    EXPECT_EQ(failureOf(m_service.downloadGeo()), std::nullopt);

    EXPECT_EQ(fileBytes(geoIpFilePath(support())), kIp);
    // One call is enough: geosite.dat came straight from the server, and geoip.dat was fetched
    // through the nodes for its first mirror, before the second was needed.
    ASSERT_EQ(m_core.downloads.size(), 1u);
    EXPECT_EQ(m_core.downloads[0].dest(), geoIpFilePath(support()).toStdString());
    EXPECT_EQ(m_core.processCount, 1);
}

} // namespace
