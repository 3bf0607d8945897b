/*
 * Packs a log folder into a zip archive on disk, reads it back as Base64 text and later removes or
 * empties the source files. zipLogFiles lists the files, has writeZipArchive build the archive
 * beside them and deletes that archive before it returns. The source files are left alone until
 * the caller passes the same PackedFolder to removePackedFiles, which is meant to happen only
 * after the send worked.
 */
#include "LogArchive.h"

#include "AppError.h"
#include "LogFolders.h"
#include "PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace logs {
namespace {

// Frees the handle without writing anything, so an exception before the close leaks nothing.
struct DiscardArchive {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ArchiveHandle = std::unique_ptr<zip_t, DiscardArchive>;

QString archiveError(zip_t* archive) { return QString::fromUtf8(zip_strerror(archive)); }

// Removes the file at the end of the scope, whatever happened in between.
struct RemoveFile {
    QString path;
    ~RemoveFile() { QFile::remove(path); }
};

void printDeleteError(const QString& path, const QString& reason) {
    std::fprintf(stderr, "Error deleting log file: %s: %s\n", qPrintable(path), qPrintable(reason));
}

} // namespace

void writeZipArchive(const QStringList& paths, const QString& archivePath) {
    std::vector<QByteArray> contents;  // libzip reads the buffers only when the archive closes
    std::vector<QString> names;
    for (const QString& path : paths) {
        // exists() follows links and is false for a dangling one, so the second test keeps such a
        // link from being skipped as a missing file.
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            continue;
        // A link in the log folder is not packed: it could send any of the user's files.
        contents.push_back(engine::readRegularFile(path));
        // Added in step with contents, so index i means the same file in both; a skipped path
        // enters neither.
        names.push_back(QFileInfo(path).fileName());
    }

    int openError = 0;
    // The handle is declared after contents and so is destroyed first, which keeps the buffers
    // alive as long as libzip may refer to them.
    ArchiveHandle archive(zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &openError));
    if (!archive)
        throw engine::AppError(QStringLiteral("Failed to encode zip archive"), openError);
    for (std::size_t i = 0; i < contents.size(); ++i) {
        zip_source_t* source = zip_source_buffer(archive.get(), contents[i].constData(),
                                                 static_cast<zip_uint64_t>(contents[i].size()), 0);
        if (!source)
            throw engine::AppError(QStringLiteral("Failed to encode zip archive: ") + archiveError(archive.get()));
        // With the overwrite flag, two paths that share a base name end as one entry holding the
        // later file's bytes.
        const zip_int64_t index = zip_file_add(archive.get(), names[i].toUtf8().constData(), source,
                                               ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            // libzip owns the source only once the add has succeeded; until then it must be freed
            // here.
            zip_source_free(source);
            throw engine::AppError(QStringLiteral("Failed to encode zip archive: ") + archiveError(archive.get()));
        }
        if (zip_set_file_compression(archive.get(), static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0) < 0)
            throw engine::AppError(QStringLiteral("Failed to encode zip archive: ") + archiveError(archive.get()));
    }
    // The compression and writing happen here. After a failure the archive is still open, and the
    // handle discards it during the throw.
    if (zip_close(archive.get()) < 0)
        throw engine::AppError(QStringLiteral("Failed to encode zip archive: ") + archiveError(archive.get()));
    archive.release();  // closed: the handle is gone
}

PackedFolder zipLogFiles(const QString& folder, qint64 nowMsecsSinceEpoch) {
    PackedFolder result;
    // The listing is taken before the archive is created in the same folder, so the new archive
    // cannot be packed into itself.
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.size() > 0 && engine::isRegularFile(entry.absoluteFilePath()))
            result.files.push_back(entry.absoluteFilePath());
    }
    if (result.files.isEmpty())
        return result;

    const QString archivePath = QDir(folder).filePath(QStringLiteral("%1_%2.zip")
                                                          .arg(QLatin1String(logging::LogFolders::kAppLogs))
                                                          .arg(nowMsecsSinceEpoch));
    // Set up before the write, so a half-written archive goes too when packing throws. The QFile
    // below is declared later and therefore closes before the removal, which Windows needs.
    const RemoveFile removeArchive{archivePath};
    writeZipArchive(result.files, archivePath);

    QFile archive(archivePath);
    // If all listed files vanished before they were read, libzip has no entries and writes no
    // file; packed then stays empty while files is filled.
    if (!archive.exists())
        return result;
    // The limit counts zip bytes, not the text: 9,999,999 bytes pass and become 13,333,332 Base64
    // characters, while 10,000,000 bytes are refused.
    if (archive.size() > kMaxLogArchiveBytes) {
        result.tooLarge = true;
        return result;
    }
    if (!archive.open(QIODevice::ReadOnly))
        throw engine::AppError(QStringLiteral("cannot read %1: %2").arg(archivePath, archive.errorString()));
    result.packed = QString::fromLatin1(archive.readAll().toBase64(QByteArray::Base64UrlEncoding));
    return result;
}

void removePackedFiles(const PackedFolder& folder, bool removeLatest, PackedFileRemoval how) {
    for (const QString& path : folder.files) {
        // The base name only: a support folder under a user called "latest" changes nothing.
        if (QFileInfo(path).fileName().contains(QLatin1String("latest")) && !removeLatest)
            continue;
        // A file that is already gone counts as removed and prints no error.
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            continue;
        // Only a regular file in the folder goes; a link put in its place, and what it points at, stay.
        QString reason;
        const bool done = how == PackedFileRemoval::Truncate ? engine::emptyRegularFile(path, &reason)
                                                             : engine::removeRegularFile(path, &reason);
        if (!done)
            printDeleteError(path, reason);
    }
}

} // namespace logs
