#include "FileDownloader.h"
#include "FileMode.h"
#include "HttpDownload.h"
#include "LocalHttpServer.h"
using engine::testing::LocalHttpServer;
#include "TaskFailure.h"
#include "TestDoubles.h"
#include "ZipWriter.h"

#include <QCoroTask>
#include <QDir>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace core;
using namespace core::testing;

namespace {

class DownloadTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Every file in the folder: a leftover temporary shows up here.
    QStringList files() const { return QDir(m_dir.path()).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir m_dir;
    LocalHttpServer m_server;
    FixedNodeSource m_nodes;
    RecordingGeoCoreCalls m_core;
    FileDownloader m_downloader{m_nodes, m_core};
};

TEST_F(DownloadTest, OkReplyReplacesTheFileAndLeavesNoTemporary) {
    writeFile(path("geosite.dat"), "old");
    m_server.serve("/geosite.dat", {200, "new contents", -1});

    EXPECT_EQ(failureOf(downloadToFile(m_server.url("/geosite.dat"), path("geosite.dat"))), std::nullopt);

    EXPECT_EQ(fileBytes(path("geosite.dat")), "new contents");
    EXPECT_EQ(files(), QStringList{"geosite.dat"});
}

// The support folder keeps what the program downloads to the user alone, and so do the folders
// a download makes on its way.
TEST_F(DownloadTest, ADownloadAndTheFoldersItMakesAreTheUsersAlone) {
    m_server.serve("/geoip.dat", {200, "ip data", -1});

    EXPECT_EQ(failureOf(downloadToFile(m_server.url("/geoip.dat"), path("cache/geo/geoip.dat"))), std::nullopt);

    EXPECT_EQ(fileBytes(path("cache/geo/geoip.dat")), "ip data");
    EXPECT_EQ(engine::testing::fileMode(path("cache")), 0700);
    EXPECT_EQ(engine::testing::fileMode(path("cache/geo")), 0700);
    EXPECT_EQ(engine::testing::fileMode(path("cache/geo/geoip.dat")), 0600);
}

TEST_F(DownloadTest, FailedReplyKeepsThePreviousFile) {
    struct Case {
        const char* name;
        LocalHttpServer::Reply reply;
        const char* error; // a prefix of the error text
    };
    const Case cases[] = {
        {"not_found", {404, "missing", -1}, "download failed: 404"},
        {"server_error", {500, "oops", -1}, "download failed: 500"},
        {"cut_short", {200, QByteArray(100000, 'x'), 1000}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path("geoip.dat"), "good");
        m_server.serve("/geoip.dat", c.reply);

        const std::optional<QString> failure = failureOf(downloadToFile(m_server.url("/geoip.dat"), path("geoip.dat")));

        ASSERT_TRUE(failure.has_value());
        EXPECT_TRUE(failure->startsWith(QLatin1String(c.error))) << failure->toStdString();
        EXPECT_EQ(fileBytes(path("geoip.dat")), "good");
        EXPECT_EQ(files(), QStringList{"geoip.dat"});
    }
}

TEST_F(DownloadTest, UnreachableServerFailsWithoutLeavingFiles) {
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/geoip.dat").arg(closedPort));

    EXPECT_TRUE(failureOf(downloadToFile(url, path("sub/geoip.dat"))).has_value());
    EXPECT_FALSE(QFileInfo::exists(path("sub/geoip.dat")));
    EXPECT_TRUE(QDir(path("sub")).isEmpty());
}

TEST_F(DownloadTest, FailedPlainDownloadGoesThroughTheNodesInTheirOrder) {
    m_nodes.nodes = {outboundNamed("7"), outboundNamed("3"), outboundNamed("12")};
    m_core.downloadContent = [](const x::api::DownloadRequest&) { return QByteArray("via nodes"); };

    EXPECT_EQ(failureOf(m_downloader.download(m_server.url("/missing.dat"), path("geosite.dat"))), std::nullopt);

    ASSERT_EQ(m_core.downloads.size(), 1u);
    const x::api::DownloadRequest& request = m_core.downloads.front();
    EXPECT_EQ(request.url(), m_server.url("/missing.dat").toString().toStdString());
    EXPECT_EQ(request.dest(), path("geosite.dat").toStdString());
    ASSERT_EQ(request.handlers_size(), 3);
    EXPECT_EQ(request.handlers(0).outbound().tag(), "7");
    EXPECT_EQ(request.handlers(1).outbound().tag(), "3");
    EXPECT_EQ(request.handlers(2).outbound().tag(), "12");
    EXPECT_EQ(fileBytes(path("geosite.dat")), "via nodes");
}

TEST_F(DownloadTest, MirrorsAreTriedInTurnEachWithItsNodeFallback) {
    m_nodes.nodes = {outboundNamed("1")};
    // What the server had been asked when each fallback ran.
    std::vector<QStringList> seenAtFallback;
    m_core.downloadContent = [&](const x::api::DownloadRequest&) -> std::optional<QByteArray> {
        seenAtFallback.push_back(m_server.requests());
        return std::nullopt;
    };

    const std::optional<QString> failure = failureOf(m_downloader.downloadFromMirrors(
        {m_server.url("/first/geoip.dat"), m_server.url("/second/geoip.dat")}, path("geoip.dat")));

    // The last mirror's reasons, both ways.
    EXPECT_EQ(failure, QStringLiteral("all download failed: download failed: 404; through the nodes: no route"));
    ASSERT_EQ(m_core.downloads.size(), 2u);
    EXPECT_EQ(m_core.downloads[0].url(), m_server.url("/first/geoip.dat").toString().toStdString());
    EXPECT_EQ(m_core.downloads[1].url(), m_server.url("/second/geoip.dat").toString().toStdString());
    EXPECT_EQ(m_core.downloads[1].handlers_size(), 1);
    EXPECT_EQ(seenAtFallback[0], QStringList{"/first/geoip.dat"});
    EXPECT_EQ(seenAtFallback[1], (QStringList{"/first/geoip.dat", "/second/geoip.dat"}));
    EXPECT_FALSE(QFileInfo::exists(path("geoip.dat")));
}

TEST_F(DownloadTest, LaterMirrorSucceedsAfterEarlierOneFailsEverywhere) {
    m_server.serve("/second/geoip.dat", {200, "second", -1});

    EXPECT_EQ(failureOf(m_downloader.downloadFromMirrors(
                  {m_server.url("/first/geoip.dat"), m_server.url("/second/geoip.dat")}, path("geoip.dat"))),
              std::nullopt);

    EXPECT_EQ(fileBytes(path("geoip.dat")), "second");
    EXPECT_EQ(m_core.downloads.size(), 1u);
}

} // namespace
