/*
 * Packs the files of a log folder into one upload text and later removes what was packed. The two
 * steps are joined by the PackedFolder result: its file list is fixed at packing time and decides
 * what removal may touch, so lines written to a new file in between survive. The tests decode the
 * packed text back into entries and compare folder listings to see what stayed.
 */
#include "LogArchive.h"
#include "PackedLogs.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

#include <map>

namespace logs {
namespace {

using testing::decodePacked;
using testing::readFile;
using testing::writeFile;
using Entry = testing::PackedEntry;

class LogArchiveTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return QDir(folder).filePath(name); }
    // Hidden files are listed too, so an archive left behind under a dotted name would fail the
    // comparisons. Sorting by name makes the list comparable as a whole.
    QStringList names() const { return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    // Must stay above folder, whose initializer asks it for a path.
    QTemporaryDir root;
    // A parent named "latest" must not count as a "latest" file.
    QString folder = root.filePath(QStringLiteral("latest-user/tunnel_logs"));
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(folder)); }
};

TEST_F(LogArchiveTest, APackedFolderDecodesToItsNonEmptyFilesByBaseName) {
    writeFile(path(QStringLiteral("upload.txt")), "alpha\n");
    writeFile(path(QStringLiteral("latest.txt")), QByteArray(5000, 'x'));
    writeFile(path(QStringLiteral("empty.txt")), "");
    // The expected map has no entry for the nested file, so packing does not descend into
    // subfolders.
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("inner")));
    writeFile(path(QStringLiteral("inner/nested.txt")), "not packed");

    const PackedFolder packed = zipLogFiles(folder, 1765880000123);
    ASSERT_TRUE(packed.packed.has_value());
    EXPECT_FALSE(packed.tooLarge);
    // Full paths in name order, although upload.txt was written first; the empty file is left out,
    // so a later removal will not touch it.
    EXPECT_EQ(packed.files, (QStringList{path(QStringLiteral("latest.txt")), path(QStringLiteral("upload.txt"))}));
    const std::map<QString, Entry> expected{
        {QStringLiteral("latest.txt"), Entry{QByteArray(5000, 'x'), ZIP_CM_DEFLATE}},
        {QStringLiteral("upload.txt"), Entry{"alpha\n", ZIP_CM_DEFLATE}},
    };
    EXPECT_EQ(decodePacked(*packed.packed), expected);
    // Packing alone removes nothing but its own archive.
    EXPECT_EQ(names(), (QStringList{QStringLiteral("empty.txt"), QStringLiteral("latest.txt"), QStringLiteral("upload.txt")}));
}

TEST_F(LogArchiveTest, AFolderWithOnlyEmptyFilesPacksNothing) {
    // Two ways to have nothing to send: no file at all, then a single file of zero bytes.
    EXPECT_EQ(zipLogFiles(folder, 1).packed, std::nullopt);
    writeFile(path(QStringLiteral("latest.txt")), "");
    const PackedFolder packed = zipLogFiles(folder, 1);
    EXPECT_EQ(packed.packed, std::nullopt);
    EXPECT_TRUE(packed.files.isEmpty());
    EXPECT_EQ(names(), QStringList{QStringLiteral("latest.txt")});
}

TEST_F(LogArchiveTest, AnArchiveOverTheLimitSendsNothingAndKeepsTheFiles) {
    // Random bytes hardly shrink under deflate, so the archive stays near 10 MB and passes the
    // limit; a run of equal bytes would pack small and miss this case.
    QByteArray noise(10'000'000, '\0');
    // The range is filled as 32-bit words: 10,000,000 / 4 = 2,500,000 with no bytes left over.
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    writeFile(path(QStringLiteral("upload.txt")), noise);

    const PackedFolder packed = zipLogFiles(folder, 7);
    EXPECT_TRUE(packed.tooLarge);
    EXPECT_EQ(packed.packed, std::nullopt);
    EXPECT_EQ(names(), QStringList{QStringLiteral("upload.txt")});
    EXPECT_EQ(QFileInfo(path(QStringLiteral("upload.txt"))).size(), 10'000'000);
}

TEST_F(LogArchiveTest, PackedFilesGoByTheLatestRuleOnTheBaseName) {
    const struct {
        bool removeLatest;
        QStringList left;
    } cases[] = {
        {false, {QStringLiteral("latest.txt"), QStringLiteral("written-later.txt")}},
        {true, {QStringLiteral("written-later.txt")}},
    };
    for (const auto& c : cases) {
        writeFile(path(QStringLiteral("latest.txt")), "current\n");
        writeFile(path(QStringLiteral("upload.txt")), "old\n");
        writeFile(path(QStringLiteral("2026-12-15.log")), "yesterday\n");
        const PackedFolder packed = zipLogFiles(folder, 1);
        // Written after packing and so absent from packed.files; it must survive even when
        // removeLatest is true.
        writeFile(path(QStringLiteral("written-later.txt")), "not sent yet\n");
        removePackedFiles(packed, c.removeLatest, PackedFileRemoval::Delete);
        EXPECT_EQ(names(), c.left) << c.removeLatest;
        // Empties the folder for the next case. The loop runs over a list already taken, so
        // deleting files does not disturb it.
        for (const QString& name : names())
            QFile::remove(path(name));
    }
}

TEST_F(LogArchiveTest, ATruncatedFileKeepsTheLinesItsWriterAddsLater) {
    QFile writer(path(QStringLiteral("upload.txt")));
    // Unbuffered puts "sent" on disk before packing reads the file. Append makes each write go to
    // the current end, so after truncation the next line starts at offset 0 instead of leaving a
    // gap.
    ASSERT_TRUE(writer.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered));
    writer.write("sent\n");
    const PackedFolder packed = zipLogFiles(folder, 1);
    ASSERT_TRUE(packed.packed.has_value());

    // The writer still holds the file open. Emptying it in place keeps that handle on the named
    // file, whereas deletion could leave later lines in a file without a name.
    removePackedFiles(packed, false, PackedFileRemoval::Truncate);
    writer.write("after the upload\n");
    EXPECT_EQ(readFile(path(QStringLiteral("upload.txt"))), "after the upload\n");
}

TEST_F(LogArchiveTest, WritingAnArchiveSkipsMissingFiles) {
    writeFile(path(QStringLiteral("a.log")), "a");
    const QString archive = root.filePath(QStringLiteral("out.zip"));
    writeZipArchive({path(QStringLiteral("a.log")), path(QStringLiteral("gone.log"))}, archive);
    // decodePacked is given URL-safe Base64 text, so the raw archive bytes are encoded first.
    const QString packed = QString::fromLatin1(readFile(archive).toBase64(QByteArray::Base64UrlEncoding));
    const std::map<QString, Entry> expected{{QStringLiteral("a.log"), Entry{"a", ZIP_CM_DEFLATE}}};
    EXPECT_EQ(decodePacked(packed), expected);
}

} // namespace
} // namespace logs
