/*
 * Checks how the downloads folder is found from a home's user-dirs.dirs file: which entry names
 * it, when it is created and when there is none. The fixture points HOME and XDG_CONFIG_HOME at a
 * temporary folder, cases write an entry there with writeUserDirs, and downloadsDirectory is then
 * asked for its answer. The parser xdgDownloadDirEntry is also run alone on plain bytes, with no
 * file or environment behind it.
 */
#include "linux/LinuxDeviceInformation.h"
#include "linux/XdgDownloadsFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace platform::linux {
namespace {

// A private home with its own XDG configuration, put back after each case.
class XdgDownloadsFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        // Both are read before the overrides below. qgetenv gives a null array for an unset
        // variable, which is how TearDown tells unset from empty.
        m_oldHome = qgetenv("HOME");
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")).toUtf8());
    }
    void TearDown() override {
        qputenv("HOME", m_oldHome);
        if (m_oldConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", m_oldConfig);
    }
    void writeUserDirs(const QByteArray& line) {
        const QString folder = home.filePath(QStringLiteral(".config"));
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile file(folder + QStringLiteral("/user-dirs.dirs"));
        // Truncate replaces the last entry, so one case can call this several times.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The comment and the music entry come first, so the reader has to pass over lines that
        // are not the wanted one.
        file.write("# written by the test\nXDG_MUSIC_DIR=\"$HOME/Music\"\n" + line + "\n");
    }

    QTemporaryDir home;
    XdgDownloadsFolder downloads;

private:
    QByteArray m_oldHome;
    QByteArray m_oldConfig;
};

TEST_F(XdgDownloadsFolderTest, TheUserDirsEntryNamesTheFolder) {
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("Fetched")));
    writeUserDirs(R"(XDG_DOWNLOAD_DIR="$HOME/Fetched")");
    const std::optional<QString> folder = downloads.downloadsDirectory();
    ASSERT_TRUE(folder.has_value());
    EXPECT_EQ(QDir(*folder).canonicalPath(), QDir(home.filePath(QStringLiteral("Fetched"))).canonicalPath());
}

// A home without the folder gets it where the entry, or the default, says.
TEST_F(XdgDownloadsFolderTest, AMissingFolderIsMadeWhereXdgSays) {
    // No user-dirs.dirs exists yet, so this is the default.
    EXPECT_EQ(downloads.downloadsDirectory(), std::optional(home.filePath(QStringLiteral("Downloads"))));
    EXPECT_TRUE(QFileInfo(home.filePath(QStringLiteral("Downloads"))).isDir());
    // Two levels are missing here, Files and Fetched, and both have to be made.
    writeUserDirs(R"(XDG_DOWNLOAD_DIR="$HOME/Files/Fetched")");
    EXPECT_EQ(downloads.downloadsDirectory(), std::optional(home.filePath(QStringLiteral("Files/Fetched"))));
    EXPECT_TRUE(QFileInfo(home.filePath(QStringLiteral("Files/Fetched"))).isDir());
    // A place that cannot be made is none.
    QFile blocker(home.filePath(QStringLiteral("file")));
    // A regular file stands where a parent folder would be needed, so creating anything below it
    // fails.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    writeUserDirs(R"(XDG_DOWNLOAD_DIR="$HOME/file/Downloads")");
    EXPECT_EQ(downloads.downloadsDirectory(), std::nullopt);
}

TEST_F(XdgDownloadsFolderTest, AnEntryNamingTheHomeFolderTurnsTheFolderOff) {
    // The default folder exists, so a wrong fall back to it would show up as a value.
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("Downloads")));
    writeUserDirs(R"(XDG_DOWNLOAD_DIR="$HOME/")");
    EXPECT_EQ(downloads.downloadsDirectory(), std::nullopt);
}

TEST(XdgDownloadDirEntry, ReadsTheFormsTheFormatAllows) {
    const QString home = QStringLiteral("/home/user");
    // Outer spaces and a trailing slash are dropped, and the later of two entries wins: /a then /b
    // gives /b. Commented, relative and unquoted entries count as none.
    const struct {
        QByteArray text;
        std::optional<QString> expected;
    } cases[] = {
        {R"(XDG_DOWNLOAD_DIR="$HOME/Downloads")", QStringLiteral("/home/user/Downloads")},
        {R"(  XDG_DOWNLOAD_DIR="/data/incoming/"  )", QStringLiteral("/data/incoming")},
        {"XDG_DOWNLOAD_DIR=\"$HOME/\xe4\xb8\x8b\xe8\xbd\xbd\"", QStringLiteral("/home/user/\u4e0b\u8f7d")},
        {"XDG_DOWNLOAD_DIR=\"/a\"\nXDG_DOWNLOAD_DIR=\"/b\"", QStringLiteral("/b")},
        {R"(# XDG_DOWNLOAD_DIR="/commented")", std::nullopt},
        {R"(XDG_DOWNLOAD_DIR="relative/path")", std::nullopt},
        {R"(XDG_DOWNLOAD_DIR=/unquoted)", std::nullopt},
        {R"(XDG_DESKTOP_DIR="$HOME/Desktop")", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(xdgDownloadDirEntry(c.text, home), c.expected) << c.text.constData();
}

TEST(LinuxDeviceInformation, GivesNoWindowsInformation) {
    EXPECT_EQ(LinuxDeviceInformation().windowsInfo(), std::nullopt);
}

} // namespace
} // namespace platform::linux
