#include "FileMode.h"
#include "PrivateFiles.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using engine::testing::errorTextOf;
using engine::testing::fileMode;
using engine::testing::setFileMode;

class PrivateFilesTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return QDir(m_dir.path()).filePath(name); }
    void write(const QString& name, const QByteArray& bytes) {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray read(const QString& name) const {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QTemporaryDir m_dir;
};

TEST_F(PrivateFilesTest, AMissingFolderAndItsMissingParentsAreMade0700) {
    engine::makePrivateFolder(path("a/b/c"));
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
    for (const int mode : {0755, 0777, 0750, 0700, 0500}) {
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
    EXPECT_EQ(errorTextOf([&] { engine::createPrivateFile(path("app.db")); }), QString());
    EXPECT_EQ(fileMode(path("app.db")), 0755);
}

TEST_F(PrivateFilesTest, AFileInAMissingFolderThrowsWithThePath) {
    const QString text = errorTextOf([&] { engine::createPrivateFile(path("missing/app.db")); });
    EXPECT_TRUE(text.startsWith("Cannot create file " + path("missing/app.db") + ": ")) << text.toStdString();
}

} // namespace
