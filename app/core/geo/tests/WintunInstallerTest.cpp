#include "FileDownloader.h"
#include "FileMode.h"
#include "GeoPaths.h"
#include "HostArchitecture.h"
#include "LocalHttpServer.h"
using engine::testing::LocalHttpServer;
#include "TaskFailure.h"
#include "TestDoubles.h"
#include "WintunInstaller.h"
#include "ZipWriter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace core;
using namespace core::testing;

namespace {

using Entries = std::vector<std::pair<QString, QByteArray>>;

// The layout of the release archive, with a recognisable library per architecture.
Entries releaseEntries() {
    return {
        {"wintun/LICENSE.txt", "license"},
        {"wintun/include/wintun.h", "header"},
        {"wintun/bin/amd64/wintun.dll", "dll amd64"},
        {"wintun/bin/arm/wintun.dll", "dll arm"},
        {"wintun/bin/arm64/wintun.dll", "dll arm64"},
        {"wintun/bin/x86/wintun.dll", "dll x86"},
    };
}

class WintunInstallerTest : public ::testing::Test {
protected:
    WintunInstallerTest() {
        m_settings.archiveUrl = m_server.url("/builds/wintun-0.14.1.zip").toString();
        serveArchive(releaseEntries());
    }

    // Serves an archive with these entries and pins its hash.
    void serveArchive(const Entries& entries) {
        const QByteArray zip = zipBytes(entries);
        m_server.serve("/builds/wintun-0.14.1.zip", {200, zip, -1});
        m_settings.archiveSha256 = QString::fromLatin1(QCryptographicHash::hash(zip, QCryptographicHash::Sha256).toHex());
    }
    QByteArray zipBytes(const Entries& entries) {
        const QString path = m_work.filePath("made.zip");
        writeZip(path, entries);
        return fileBytes(path);
    }

    QString support() const { return m_support.path(); }
    QString dll(const QString& arch = QStringLiteral("amd64")) const {
        return QDir(wintunBinDirectory(support())).filePath(arch + QStringLiteral("/wintun.dll"));
    }
    bool cacheIsEmpty() const { return QDir(m_cache.path()).isEmpty(); }
    int archiveRequests() const { return m_server.requestCount("/builds/wintun-0.14.1.zip"); }

    QTemporaryDir m_support;
    QTemporaryDir m_cache;
    QTemporaryDir m_work;
    LocalHttpServer m_server;
    FixedNodeSource m_nodes;
    RecordingGeoCoreCalls m_core;
    MemoryCoreFileSettings m_settings;
    FileDownloader m_downloader{m_nodes, m_core};
    WintunInstaller m_installer{m_downloader, m_settings, support(), m_cache.path(), QStringLiteral("amd64")};
};

TEST_F(WintunInstallerTest, UnpacksOnlyTheLibrariesAndRemovesTheArchive) {
    EXPECT_EQ(failureOf(m_installer.ensureWintun()), std::nullopt);

    EXPECT_EQ(fileBytes(dll()), "dll amd64");
    EXPECT_EQ(fileBytes(dll("arm64")), "dll arm64");
    EXPECT_FALSE(QFileInfo::exists(QDir(support()).filePath("wintun/include/wintun.h")));
    EXPECT_FALSE(QFileInfo::exists(QDir(support()).filePath("wintun/LICENSE.txt")));
    EXPECT_EQ(QDir(QFileInfo(dll()).path()).entryList(QDir::Files), QStringList{"wintun.dll"});
    EXPECT_TRUE(cacheIsEmpty());
    for (const QString& folder : {QStringLiteral("wintun"), QStringLiteral("wintun/bin"), QStringLiteral("wintun/bin/amd64")})
        EXPECT_EQ(engine::testing::fileMode(QDir(support()).filePath(folder)), 0700) << folder.toStdString();
    EXPECT_EQ(engine::testing::fileMode(dll()), 0600);
}

TEST_F(WintunInstallerTest, PresentLibraryNeedsNoDownload) {
    writeFile(dll(), "installed");

    EXPECT_EQ(failureOf(m_installer.ensureWintun()), std::nullopt);

    EXPECT_EQ(archiveRequests(), 0);
    EXPECT_EQ(fileBytes(dll()), "installed");
}

TEST_F(WintunInstallerTest, FolderWithoutThisArchitectureIsReplacedWhole) {
    writeFile(dll("x86"), "stale x86");
    writeFile(QDir(support()).filePath("wintun/old.txt"), "stale");

    EXPECT_EQ(failureOf(m_installer.ensureWintun()), std::nullopt);

    EXPECT_EQ(fileBytes(dll()), "dll amd64");
    EXPECT_EQ(fileBytes(dll("x86")), "dll x86");
    EXPECT_FALSE(QFileInfo::exists(QDir(support()).filePath("wintun/old.txt")));
}

TEST_F(WintunInstallerTest, ArchiveNotMatchingThePinLeavesNoLibrary) {
    m_settings.archiveSha256 = QString(64, QLatin1Char('0'));

    EXPECT_EQ(failureOf(m_installer.ensureWintun()), QStringLiteral("checksum mismatch"));

    EXPECT_FALSE(QFileInfo::exists(QDir(support()).filePath("wintun")));
    EXPECT_TRUE(cacheIsEmpty());
}

TEST_F(WintunInstallerTest, ArchiveFetchedThroughNodesIsCheckedToo) {
    const QByteArray pinned = m_settings.archiveSha256.toLatin1();
    m_server.serve("/builds/wintun-0.14.1.zip", {404, "", -1});
    m_nodes.nodes = {outboundNamed("1")};
    Entries tampered = releaseEntries();
    tampered[2].second = "something else";
    const QByteArray tamperedZip = zipBytes(tampered);
    m_core.downloadContent = [&](const x::api::DownloadRequest&) -> std::optional<QByteArray> { return tamperedZip; };

    EXPECT_EQ(failureOf(m_installer.ensureWintun()), QStringLiteral("checksum mismatch"));

    EXPECT_EQ(m_core.downloads.size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(dll()));
    EXPECT_TRUE(cacheIsEmpty());
}

TEST_F(WintunInstallerTest, ArchiveWithAnEscapingEntryIsRefusedWhole) {
    const char* unsafeNames[] = {
        "../evil.dll",
        "wintun/../../evil.dll",
        "wintun/bin/amd64/../../../../evil.dll",
        "/tmp/evil.dll",
        "C:/evil.dll",
        "wintun\\..\\..\\evil.dll",
    };
    for (const char* name : unsafeNames) {
        SCOPED_TRACE(name);
        Entries entries = releaseEntries();
        entries.emplace_back(QString::fromLatin1(name), "evil");
        serveArchive(entries);

        const std::optional<QString> failure = failureOf(m_installer.ensureWintun());

        EXPECT_EQ(failure, QStringLiteral("unsafe entry in the Wintun archive: ") + QString::fromLatin1(name));
        EXPECT_FALSE(QFileInfo::exists(dll()));
        EXPECT_FALSE(QFileInfo::exists(QDir(support()).filePath("../evil.dll")));
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/evil.dll")));
        EXPECT_TRUE(cacheIsEmpty());
    }
}

TEST_F(WintunInstallerTest, ArchiveWithoutThisArchitectureFails) {
    Entries entries = releaseEntries();
    entries.erase(entries.begin() + 2);
    serveArchive(entries);

    EXPECT_EQ(failureOf(m_installer.ensureWintun()), QStringLiteral("the Wintun archive has no library for amd64"));
    EXPECT_FALSE(QFileInfo::exists(dll("arm")));
}

TEST_F(WintunInstallerTest, ConcurrentCallsDownloadOnce) {
    QCoro::Task<> first = m_installer.ensureWintun();
    QCoro::Task<> second = m_installer.ensureWintun();

    EXPECT_EQ(failureOf(std::move(first)), std::nullopt);
    EXPECT_EQ(failureOf(std::move(second)), std::nullopt);

    EXPECT_EQ(archiveRequests(), 1);
    EXPECT_EQ(fileBytes(dll()), "dll amd64");
}

TEST_F(WintunInstallerTest, PlainHttpIsRefusedBeyondThisMachine) {
    m_settings.archiveUrl = QStringLiteral("http://www.wintun.net/builds/wintun-0.14.1.zip");

    const std::optional<QString> failure = failureOf(m_installer.ensureWintun());

    ASSERT_TRUE(failure.has_value());
    EXPECT_TRUE(failure->startsWith(QLatin1String("the Wintun archive address must use https"))) << failure->toStdString();
    EXPECT_TRUE(m_core.downloads.empty());
}

TEST(HostArchitecture, NamesTheArchiveFolder) {
    const std::pair<const char*, const char*> cases[] = {
        {"x86_64", "amd64"}, {"windows_x64", "amd64"}, {"amd64", "amd64"},   {"arm64", "arm64"},
        {"aarch64", "arm64"}, {"arm", "arm"},          {"armv7", "arm"},     {"i386", "x86"},
        {"x86", "x86"},       {"linux_ia32", "x86"},   {"riscv64", "unknown"}, {"X86_64", "amd64"},
        {"AArch64", "arm64"}, {"I686", "x86"},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(architectureOfPlatformText(QString::fromLatin1(text)), QString::fromLatin1(expected));
    }
    EXPECT_NE(hostArchitecture(), QStringLiteral("unknown"));
}

} // namespace
