#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace engine {

// Folders and files that only the user may open: the support folder keeps subscription links
// with their tokens, and the logs show what was connected where. Failures throw AppError with
// the path and the system's reason.
//
// A symbolic link where a folder or file of the program should be is refused, never followed:
// following it would let the program narrow, empty or remove what the link points at, outside
// its own folders. The refusal's text contains kSymbolicLinkReason.

inline constexpr const char* kSymbolicLinkReason = "is a symbolic link";

// Makes the folder, and any missing parents, 0700. A folder that is there already loses the
// rights of group and others; its parents are left as they are.
void makePrivateFolder(const QString& path);

// Makes the folder, and any missing parents, with the usual mode: a place the user reads, such
// as the export folder in Downloads. A link or a file at path is refused.
void makeOwnFolder(const QString& path);

// Creates an empty file 0600 when nothing is at path; a file that is there keeps its content and
// loses the rights of group and others. Anything else at path (a folder) is left for the
// caller's own open to refuse.
void createPrivateFile(const QString& path);

// Throws when path is a symbolic link; nothing at path, or anything else, passes.
void refuseSymbolicLink(const QString& path);

// True when path itself (not what a link points at) is a regular file.
bool isRegularFile(const QString& path);

// Empties or removes path only when it is a regular file; a link is left as it is, and so is
// what it points at. False, with the reason in *reason, when nothing was done.
bool emptyRegularFile(const QString& path, QString* reason = nullptr);
bool removeRegularFile(const QString& path, QString* reason = nullptr);

// Removes a folder of the program with everything in it. Links inside go as links; a link at
// path itself is refused, so nothing outside is ever emptied. Throws when something stays.
void removeOwnFolder(const QString& path);

// The content of a regular file, read without following a link at path.
QByteArray readRegularFile(const QString& path);

// Writes bytes as a new file at path with the usual mode, replacing a regular file or a link of
// that name (the link itself, never its target). Throws when that fails.
void writeNewFile(const QString& path, const QByteArray& bytes);

// The rights of a file only the user may open, for a file opened new with them (QFile::open
// with permissions), so that it is never open to others.
inline constexpr QFileDevice::Permissions kPrivateFileRights = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Takes the rights of group and others from a file open for writing before anything is written:
// a QSaveFile gives a new file the usual mode.
void makeOpenFilePrivate(QFileDevice& file);

} // namespace engine
