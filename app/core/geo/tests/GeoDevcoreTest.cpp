/*
 * Runs the geo data service with the real API client against a development core loaded as a
 * library. The local server has no replies set, so each direct download answers 404 and the
 * service has to go through the core. A test may first tell the core which URLs it can deliver,
 * then runs the service, and afterwards reads the core's journal to see which requests arrived.
 * The core's state outlives a single test, so the fixture resets it before and after each one.
 */
#include "FileDownloader.h"
#include "GeoDataService.h"
#include "GeoFilePaths.h"
#include "GeoPaths.h"
#include "LocalHttpServer.h"
using engine::testing::LocalHttpServer;
#include "NativeCoreLibrary.h"
#include "PortFinder.h"
#include "TaskFailure.h"
#include "TestDoubles.h"
#include "XApiClient.h"
#include "XApiClientStart.h"
#include "XApiGeoCoreCalls.h"
#include "ZipWriter.h"

#include "FakeClock.h"
#include "Stream.h"
#include "RunTask.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>

using namespace core;
using namespace core::testing;
using nlohmann::json;

namespace {

// The development core's test controls, reached through the loaded library.
class DevcoreControls {
public:
    // The casts are unchecked: each function type below must match the signature the library
    // exports. The pointers hold only while the library stays loaded.
    explicit DevcoreControls(CoreLibrary& library)
        : m_free(reinterpret_cast<FreeFn>(library.symbol("FreeString"))),
          m_configure(reinterpret_cast<ConfigureFn>(library.symbol("XDevcoreConfigure"))),
          m_journal(reinterpret_cast<JournalFn>(library.symbol("XDevcoreJournal"))),
          m_reset(reinterpret_cast<ResetFn>(library.symbol("XDevcoreReset"))) {}

    void reset() { m_reset(); }
    // Returns the core's answer, which is empty when the controls were accepted. The dumped text
    // is a temporary that lives until the call has returned.
    std::string configure(const json& controls) { return take(m_configure(controls.dump().c_str())); }
    // The journal entries of one call name, in order.
    std::vector<json> calls(const std::string& name) {
        std::vector<json> found;
        for (const json& entry : json::parse(take(m_journal()))) {
            if (entry.at("name") == name) found.push_back(entry.at("request"));
        }
        return found;
    }

private:
    using FreeFn = void (*)(char*);
    using ConfigureFn = char* (*)(const char*);
    using JournalFn = char* (*)();
    using ResetFn = void (*)();

    // Takes over text the library allocated: it is copied first and then given back to the
    // library's own free function, as it may come from another allocator. Null reads as empty
    // text.
    std::string take(char* text) {
        std::string copy = text ? text : "";
        m_free(text);
        return copy;
    }

    FreeFn m_free;
    ConfigureFn m_configure;
    JournalFn m_journal;
    ResetFn m_reset;
};

// The outbound tags in the order the request lists its handlers, so a test can check the order of
// the nodes too.
std::vector<std::string> handlerTags(const json& downloadRequest) {
    std::vector<std::string> tags;
    for (const json& handler : downloadRequest.at("handlers")) tags.push_back(handler.at("outbound").at("tag"));
    return tags;
}

// The geo service over the development core, started as the application starts its API client.
class GeoDevcoreTest : public ::testing::Test {
protected:
    // The loader, the library and the controls are declared in this order because each needs the
    // one before.
    GeoDevcoreTest() : m_library(m_loader.load()), m_controls(*m_library) {
        // Clears journal entries and controls left by an earlier test in the same process, before
        // the client makes its first call.
        m_controls.reset();
        engine::testing::runTask(startXApiClient(m_client, {m_loader, m_ports, m_dir.filePath("app.db"), m_status}));
        // Nodes as the repository hands them out: fastest first.
        m_nodes.nodes = {outboundNamed("9"), outboundNamed("4"), outboundNamed("1")};
    }
    // The body runs before any member is destroyed, so the library is still held when its reset
    // function is called.
    ~GeoDevcoreTest() override { m_controls.reset(); }

    QString support() const { return m_dir.path(); }
    std::string url(const QString& path) const { return m_server.url(path).toString().toStdString(); }

    QTemporaryDir m_dir;
    NativeCoreLibraryLoader m_loader{QStringLiteral(DEVCORE_LIBRARY_PATH)};
    std::shared_ptr<CoreLibrary> m_library;
    DevcoreControls m_controls;
    SystemPortFinder m_ports;
    engine::ReplayStream<CoreStatusEvent> m_status{CoreStatusEvent{}};
    XApiClient m_client{geoFilePathsIn(support())};
    XApiGeoCoreCalls m_core{m_client};
    // No test here calls serve, so each mirror answers 404 and only the core can deliver a file.
    LocalHttpServer m_server;
    FixedNodeSource m_nodes;
    MemoryCoreFileSettings m_settings;
    engine::testing::FakeClock m_clock;
    FileDownloader m_downloader{m_nodes, m_core};
    GeoSources m_sources{{m_server.url("/cdn/geosite.dat"), m_server.url("/release/geosite.dat")},
                         {m_server.url("/cdn/geoip.dat"), m_server.url("/release/geoip.dat")}};
    GeoDataService m_service{m_downloader, m_core, m_settings, m_clock, support(), m_sources, 1};
};

TEST_F(GeoDevcoreTest, EachMirrorFallsBackThroughTheNodesBeforeAllDownloadFailed) {
    const std::optional<QString> failure = failureOf(m_service.downloadGeo());
    ASSERT_TRUE(failure.has_value());
    EXPECT_TRUE(failure->startsWith(QLatin1String("all download failed: download failed: 404; through the nodes: ")))
        << failure->toStdString();

    // Per file: the CDN mirror, its fallback through the nodes, then the release download.
    std::map<std::string, std::vector<std::string>> urlsByDest;
    for (const json& request : m_controls.calls("Download")) {
        // Grouped by destination because the two files' downloads may interleave; only the order
        // of the mirrors within one file is fixed.
        urlsByDest[request.at("dest")].push_back(request.at("url"));
        // Each request must offer all nodes and keep their order, fastest first.
        EXPECT_EQ(handlerTags(request), (std::vector<std::string>{"9", "4", "1"}));
    }
    EXPECT_EQ(urlsByDest[geositeFilePath(support()).toStdString()],
              (std::vector<std::string>{url("/cdn/geosite.dat"), url("/release/geosite.dat")}));
    EXPECT_EQ(urlsByDest[geoIpFilePath(support()).toStdString()],
              (std::vector<std::string>{url("/cdn/geoip.dat"), url("/release/geoip.dat")}));
    // With no file downloaded there is nothing to process, and the stored time stays unset.
    EXPECT_TRUE(m_controls.calls("ProcessGeoFiles").empty());
    EXPECT_EQ(m_settings.storedLastGeoUpdate, std::nullopt);
}

TEST_F(GeoDevcoreTest, FilesOnlyTheNodesReachAreProcessedByTheCore) {
    // The nested braces become a JSON object that maps each URL to the content the core delivers
    // for it. Only the /cdn mirrors are listed, so the first fallback of each file succeeds. An
    // error here ends the test, as the rest would mean nothing.
    ASSERT_EQ(m_controls.configure({{"downloads",
                                     {{url("/cdn/geosite.dat"), geoListNamed("GEO site via nodes").toStdString()},
                                      {url("/cdn/geoip.dat"), geoListNamed("GEO ip via nodes").toStdString()}}}}),
              "");

    EXPECT_EQ(failureOf(m_service.makeGeoDataAvailable()), std::nullopt);

    EXPECT_EQ(fileBytes(geositeFilePath(support())), geoListNamed("GEO site via nodes"));
    // The simplified file is not downloaded: the core writes it while processing, to the
    // dstGeoipPath checked below, and here it holds the same bytes as the download.
    EXPECT_EQ(fileBytes(geoIpSimplifiedPath(support())), geoListNamed("GEO ip via nodes"));
    const std::vector<json> processed = m_controls.calls("ProcessGeoFiles");
    ASSERT_EQ(processed.size(), 1u);
    EXPECT_EQ(processed[0].at("geositePath"), geositeFilePath(support()).toStdString());
    EXPECT_EQ(processed[0].at("dstGeoipPath"), geoIpSimplifiedPath(support()).toStdString());
    EXPECT_EQ(m_settings.storedLastGeoUpdate, m_clock.now().toMSecsSinceEpoch());
}

} // namespace
