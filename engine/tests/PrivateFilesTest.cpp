/*
 * Exercises the functions that make, narrow, empty, replace and remove files and folders, on a
 * real temporary folder that each test gets anew. Modes and contents are read back from the disk
 * after each call. Where links matter, an OutsideFolder supplies the target, and its list of
 * changes must still be empty at the end: that shows the call acted on the link or refused it, and
 * did not reach through it.
 */
#include "FileMode.h"
#include "OutsideFolder.h"
#include "PrivateFiles.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

using engine::testing::errorTextOf;
using engine::testing::OutsideFolder;
using engine::testing::fileMode;
using engine::testing::setFileMode;

class PrivateFilesTest : public ::testing::Test {
protected:
    // Joins the names without touching the disk, so the result may name something that does not
    // exist yet.
    QString path(const QString& name) const { return QDir(m_dir.path()).filePath(name); }
    // The parent folder must exist. A failed open ends only this helper, not the test that called
    // it. The file is flushed and closed on return, so later size and content checks see the
    // bytes.
    void write(const QString& name, const QByteArray& bytes) {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A file that cannot be opened reads as empty, so a comparison with expected text fails for a
    // missing file as well as for an emptied one.
    QByteArray read(const QString& name) const {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QTemporaryDir m_dir;
};

TEST_F(PrivateFilesTest, AMissingFolderAndItsMissingParentsAreMade0700) {
    engine::makePrivateFolder(path("a/b/c"));
    // Each level is checked, because a private last folder would not reveal parents that were made
    // with wider rights.
    for (const char* folder : {"a", "a/b", "a/b/c"}) {
        SCOPED_TRACE(folder);
        EXPECT_TRUE(QFileInfo(path(folder)).isDir());
        EXPECT_EQ(fileMode(path(folder)), 0700);
    }
}

// Each open mode an earlier run may have left: only the rights of group and others go.
TEST_F(PrivateFilesTest, AnExistingFolderIsNarrowedAndItsParentLeftAlone) {
    ASSERT_TRUE(QDir().mkpath(path("open/support")));
    ASSERT_TRUE(setFileMode(path("open"), 0755));
    // The expected mode is a mask, not a fixed 0700: 0755 becomes 0700, 0500 stays 0500 and 0377
    // becomes 0300. An owner right that was missing is not added.
    for (const int mode : {0755, 0777, 0750, 0700, 0500, 0377}) {
        // The trace prints the mode in decimal: 0755 shows as 493.
        SCOPED_TRACE(mode);
        ASSERT_TRUE(setFileMode(path("open/support"), mode));
        engine::makePrivateFolder(path("open/support"));
        EXPECT_EQ(fileMode(path("open/support")), mode & 0700);
    }
    EXPECT_EQ(fileMode(path("open")), 0755);
}

// The error names the part of the path that could not be made.
TEST_F(PrivateFilesTest, AFileInTheWayOfAFolderThrowsWithItsPath) {
    write("blocker", "x");
    const QString text = errorTextOf([&] { engine::makePrivateFolder(path("blocker/logs")); });
    EXPECT_TRUE(text.startsWith("Cannot create folder " + path("blocker") + ": ")) << text.toStdString();
}

TEST_F(PrivateFilesTest, AMissingFileIsCreatedEmptyAnd0600) {
    engine::createPrivateFile(path("app.db"));
    EXPECT_EQ(fileMode(path("app.db")), 0600);
    EXPECT_EQ(QFileInfo(path("app.db")).size(), 0);
}

TEST_F(PrivateFilesTest, AnExistingFileKeepsItsContentAndIsNarrowed) {
    write("latest.txt", "earlier records\n");
    // 0400 gives the owner no write right, yet the call must succeed and leave the mode as it is;
    // read() can still open the file.
    for (const int mode : {0644, 0666, 0600, 0400}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(setFileMode(path("latest.txt"), mode));
        engine::createPrivateFile(path("latest.txt"));
        EXPECT_EQ(fileMode(path("latest.txt")), mode & 0700);
        EXPECT_EQ(read("latest.txt"), "earlier records\n");
    }
}

TEST_F(PrivateFilesTest, AFolderWhereTheFileShouldBeIsLeftAsItIs) {
    ASSERT_TRUE(QDir().mkdir(path("app.db")));
    ASSERT_TRUE(setFileMode(path("app.db"), 0755));
    // Empty text stands for no error: the folder is passed over in silence, and its unchanged 0755
    // shows that it was not narrowed either.
    EXPECT_EQ(errorTextOf([&] { engine::createPrivateFile(path("app.db")); }), QString());
    EXPECT_EQ(fileMode(path("app.db")), 0755);
}

TEST_F(PrivateFilesTest, AFileInAMissingFolderThrowsWithThePath) {
    // Unlike makePrivateFolder, createPrivateFile makes no missing parents, and its error names
    // the whole file path.
    const QString text = errorTextOf([&] { engine::createPrivateFile(path("missing/app.db")); });
    EXPECT_TRUE(text.startsWith("Cannot create file " + path("missing/app.db") + ": ")) << text.toStdString();
}

// A link where a folder or file of the program should be is refused; what it points at keeps its
// content and mode.
TEST_F(PrivateFilesTest, ALinkInPlaceOfAFolderOrFileIsRefusedAndItsTargetUntouched) {
    const OutsideFolder outside;
    const struct {
        const char* name;
        // Picks a target of the kind the call wants, a folder or a file, so that only the link
        // itself can be the reason for the refusal.
        bool linksFile;
        std::function<void(const QString&)> act;
    } cases[] = {
        {"private folder", false, [](const QString& p) { engine::makePrivateFolder(p); }},
        {"private file", true, [](const QString& p) { engine::createPrivateFile(p); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString place = path("place");
        ASSERT_TRUE(c.linksFile ? outside.linkFileFrom(place) : outside.linkFrom(place));
        const QString text = errorTextOf([&] { c.act(place); });
        EXPECT_TRUE(text.contains(engine::kSymbolicLinkReason)) << text.toStdString();
        // Compared as one string, so that a failure prints the changes found.
        EXPECT_EQ(outside.changes().join('\n').toStdString(), "");
    }
}

TEST_F(PrivateFilesTest, OnlyRegularFilesAreEmptiedOrRemoved) {
    const OutsideFolder outside;
    write("own.log", "records\n");
    ASSERT_TRUE(outside.linkFileFrom(path("link.log")));
    ASSERT_TRUE(QDir().mkdir(path("folder.log")));
    // These calls report a refusal by returning false, not by throwing.
    EXPECT_FALSE(engine::emptyRegularFile(path("link.log")));
    EXPECT_FALSE(engine::removeRegularFile(path("link.log")));
    EXPECT_FALSE(engine::emptyRegularFile(path("folder.log")));
    EXPECT_FALSE(engine::removeRegularFile(path("folder.log")));
    EXPECT_TRUE(QFileInfo(path("link.log")).isSymLink());
    // Emptying comes before removing, so the size check can show that an emptied file stays in
    // place.
    EXPECT_TRUE(engine::emptyRegularFile(path("own.log")));
    EXPECT_EQ(QFileInfo(path("own.log")).size(), 0);
    EXPECT_TRUE(engine::removeRegularFile(path("own.log")));
    EXPECT_FALSE(QFileInfo::exists(path("own.log")));
    EXPECT_EQ(outside.changes().join('\n').toStdString(), "");
}

TEST_F(PrivateFilesTest, AFolderIsRemovedWithItsLinksButNotWhatTheyPointAt) {
    const OutsideFolder outside;
    write("x", "");
    ASSERT_TRUE(QDir().mkdir(path("logs")));
    write("logs/own.log", "records\n");
    ASSERT_TRUE(outside.linkFrom(path("logs/folder")));
    ASSERT_TRUE(outside.linkFileFrom(path("logs/file")));
    // The folder now holds a file of its own, a link to a folder and a link to a file; the links
    // must go without being followed.
    engine::removeOwnFolder(path("logs"));
    EXPECT_FALSE(QFileInfo::exists(path("logs")));
    // The folder's own path is held to a stricter rule than its entries: a link inside is removed,
    // a link given as the folder is refused.
    ASSERT_TRUE(outside.linkFrom(path("linked")));
    EXPECT_TRUE(errorTextOf([&] { engine::removeOwnFolder(path("linked")); }).contains(engine::kSymbolicLinkReason));
    EXPECT_EQ(outside.changes().join('\n').toStdString(), "");
}

TEST_F(PrivateFilesTest, ANewFileReplacesALinkNotItsTarget) {
    const OutsideFolder outside;
    ASSERT_TRUE(outside.linkFileFrom(path("copy.log")));
    engine::writeNewFile(path("copy.log"), "copied\n");
    // read() follows links, so this check alone would also pass had the text gone into the target;
    // the link check and the list of changes tell the two apart.
    EXPECT_EQ(read("copy.log"), "copied\n");
    EXPECT_FALSE(QFileInfo(path("copy.log")).isSymLink());
    ASSERT_TRUE(outside.linkFileFrom(path("source.log")));
    EXPECT_FALSE(errorTextOf([&] { engine::readRegularFile(path("source.log")); }).isEmpty());
    EXPECT_EQ(outside.changes().join('\n').toStdString(), "");
}

} // namespace
