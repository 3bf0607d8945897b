#include "OutsideFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace engine::testing {
namespace {

constexpr char kBlocker[] = "a file where a folder should be\n";

bool writeFile(const QString& path, const QByteArray& bytes, int mode) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return false;
    file.close();
    return ::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)) == 0;
}

bool clear(const QString& place) {
    const QFileInfo info(place);
    if (info.isSymLink() || info.isFile()) return QFile::remove(place);
    if (info.isDir()) return QDir(place).removeRecursively();
    return true;
}

} // namespace

OutsideFolder::OutsideFolder() {
    const QDir dir(m_dir.path());
    // Names the program itself uses, so a walk that follows a link meets them.
    dir.mkpath(QStringLiteral("sub"));
    for (const char* name : {"sentinel.txt", "latest.log", "app_latest.txt", "core_1.log", "app.db", "settings.ini",
                             "sub/inner.txt"})
        writeFile(dir.filePath(QString::fromLatin1(name)), QByteArray("outside: ") + name + '\n', 0644);
    ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
    ::chmod(QFile::encodeName(dir.filePath(QStringLiteral("sub"))).constData(), 0755);
    m_snapshot = snapshot();
}

bool OutsideFolder::linkFrom(const QString& place) const {
    QDir().mkpath(QFileInfo(place).absolutePath());
    return clear(place) && QFile::link(m_dir.path(), place);
}

bool OutsideFolder::linkFileFrom(const QString& place) const {
    QDir().mkpath(QFileInfo(place).absolutePath());
    return clear(place) && QFile::link(QDir(m_dir.path()).filePath(QStringLiteral("sentinel.txt")), place);
}

bool OutsideFolder::fileAt(const QString& place) {
    QDir().mkpath(QFileInfo(place).absolutePath());
    return clear(place) && writeFile(place, kBlocker, 0644);
}

bool OutsideFolder::unchangedFile(const QString& place) {
    QFile file(place);
    struct stat st {};
    return QFileInfo(place).isFile() && !QFileInfo(place).isSymLink() && file.open(QIODevice::ReadOnly) &&
           file.readAll() == kBlocker && ::lstat(QFile::encodeName(place).constData(), &st) == 0 &&
           (st.st_mode & 07777) == 0644;
}

QStringList OutsideFolder::snapshot() const {
    QStringList lines;
    QDirIterator it(m_dir.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    for (;;) {
        const QString path = it.hasNext() ? it.next() : QString();
        if (path.isEmpty()) break;
        struct stat st {};
        ::lstat(QFile::encodeName(path).constData(), &st);
        QByteArray content;
        QFile file(path);
        if (S_ISREG(st.st_mode) && file.open(QIODevice::ReadOnly)) content = file.readAll();
        lines << QStringLiteral("%1 mode %2 content \"%3\"")
                     .arg(QDir(m_dir.path()).relativeFilePath(path))
                     .arg(st.st_mode & 07777, 0, 8)
                     .arg(QString::fromUtf8(content.left(60)).trimmed());
    }
    struct stat top {};
    ::lstat(QFile::encodeName(m_dir.path()).constData(), &top);
    lines << QStringLiteral(". mode %1").arg(top.st_mode & 07777, 0, 8);
    lines.sort();
    return lines;
}

QStringList OutsideFolder::changes() const {
    const QStringList now = snapshot();
    QStringList found;
    for (const QString& line : m_snapshot)
        if (!now.contains(line)) found << QStringLiteral("was: ") + line;
    for (const QString& line : now)
        if (!m_snapshot.contains(line)) found << QStringLiteral("now: ") + line;
    return found;
}

} // namespace engine::testing
