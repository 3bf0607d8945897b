#pragma once

#include "DownloadsFolder.h"

#include <QByteArray>

namespace platform::linux {

// XDG_DOWNLOAD_DIR of user-dirs.dirs in $XDG_CONFIG_HOME (or ~/.config), else ~/Downloads.
// A folder that does not exist yet is made there, as the desktop's own user-dirs update would;
// an entry naming the home folder itself means the user turned the folder off.
class XdgDownloadsFolder final : public DownloadsFolder {
public:
    std::optional<QString> downloadsDirectory() const override;
};

// The folder one user-dirs.dirs text names for XDG_DOWNLOAD_DIR, or nothing without an entry.
std::optional<QString> xdgDownloadDirEntry(const QByteArray& userDirs, const QString& home);

} // namespace platform::linux
