#include "linux/XdgDownloadsFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform::linux {

std::optional<QString> xdgDownloadDirEntry(const QByteArray& userDirs, const QString& home) {
    std::optional<QString> found;
    for (const QByteArray& raw : userDirs.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (!line.startsWith("XDG_DOWNLOAD_DIR="))
            continue;
        QByteArray value = line.mid(int(qstrlen("XDG_DOWNLOAD_DIR="))).trimmed();
        if (value.size() < 2 || !value.startsWith('"') || !value.endsWith('"'))
            continue;
        value = value.mid(1, value.size() - 2);
        // The format allows only "$HOME/..." or an absolute path; no other expansion.
        QString path = QFile::decodeName(value);
        if (path == QLatin1String("$HOME"))
            path = home;
        else if (path.startsWith(QLatin1String("$HOME/")))
            path = home + path.mid(5);
        else if (!path.startsWith(QLatin1Char('/')))
            continue;
        found = QDir::cleanPath(path);  // the last entry counts, as the shell would read it
    }
    return found;
}

std::optional<QString> XdgDownloadsFolder::downloadsDirectory() const {
    const QString home = QDir::homePath();
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (configHome.isEmpty() || !QDir::isAbsolutePath(configHome))
        configHome = home + QStringLiteral("/.config");

    QString folder = home + QStringLiteral("/Downloads");
    QFile file(configHome + QStringLiteral("/user-dirs.dirs"));
    if (file.open(QIODevice::ReadOnly)) {
        if (const std::optional<QString> entry = xdgDownloadDirEntry(file.readAll(), home))
            folder = *entry;
    }
    if (QDir::cleanPath(folder) == QDir::cleanPath(home)) return std::nullopt;
    // Only ever below a path the user's own configuration names (or the home's Downloads).
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) return std::nullopt;
    return folder;
}

} // namespace platform::linux
