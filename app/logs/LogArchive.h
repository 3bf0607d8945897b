#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace logs {

// The largest archive one packed folder may send.
inline constexpr qint64 kMaxLogArchiveBytes = 9'999'999;

// One folder packed for an upload. Its files stay until the caller knows what to do with them.
struct PackedFolder {
    std::optional<QString> packed;  // URL-safe Base64 (with "=") of the zip archive
    QStringList files;              // the non-empty files that went into the archive
    bool tooLarge = false;          // the archive was over the limit, so nothing is sent
};

// A zip archive (deflate) at archivePath holding each existing file under its base name.
// Throws AppError when the archive cannot be written.
void writeZipArchive(const QStringList& paths, const QString& archivePath);

// Packs the folder's non-empty files into an archive named after the application log folder
// and the time, reads it and removes it again. Throws AppError when packing fails.
PackedFolder zipLogFiles(const QString& folder, qint64 nowMsecsSinceEpoch);

// How the packed files go once they were sent.
enum class PackedFileRemoval {
    Delete,    // our own, closed files
    Truncate,  // files a running writer may hold open: emptied in place, so its later lines stay
};

// Removes the packed files after a successful send. A file whose base name contains "latest"
// goes only when removeLatest is set. Failures are printed and the loop goes on.
void removePackedFiles(const PackedFolder& folder, bool removeLatest, PackedFileRemoval how);

} // namespace logs
