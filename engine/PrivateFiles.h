#pragma once

#include <QFileDevice>
#include <QString>

namespace engine {

// Folders and files that only the user may open: the support folder keeps subscription links
// with their tokens, and the logs show what was connected where. Failures throw AppError with
// the path and the system's reason.

// Makes the folder, and any missing parents, 0700. A folder that is there already loses the
// rights of group and others; its parents are left as they are.
void makePrivateFolder(const QString& path);

// Creates an empty file 0600 when nothing is at path; a file that is there keeps its content and
// loses the rights of group and others. Anything else at path (a folder) is left for the
// caller's own open to refuse.
void createPrivateFile(const QString& path);

// The rights of a file only the user may open, for a file opened new with them (QFile::open
// with permissions), so that it is never open to others.
inline constexpr QFileDevice::Permissions kPrivateFileRights = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Takes the rights of group and others from a file open for writing before anything is written:
// a QSaveFile gives a new file the usual mode.
void makeOpenFilePrivate(QFileDevice& file);

} // namespace engine
