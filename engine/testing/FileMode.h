#pragma once

#include <QFile>
#include <QString>

#include <sys/stat.h>

namespace engine::testing {

// The permission bits of path as the system keeps them (0700, 0644), or -1 when nothing is there.
inline int fileMode(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) return -1;
    return static_cast<int>(status.st_mode & 07777);
}

// Gives path exactly the permission bits mode, as an earlier version or another program left it.
inline bool setFileMode(const QString& path, int mode) {
    return ::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)) == 0;
}

} // namespace engine::testing
