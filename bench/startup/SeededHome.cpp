/*
 * Lays out a home's folders on disk and fills its support folder in separate steps: a database
 * written through the repository, then filler geo files. The steps share nothing but paths derived
 * from the home. seedNodes creates the support folder and placeGeoFiles does not, so seeding comes
 * first. A filled folder can then be copied into other homes, each of which gets files of its own.
 */
#include "SeededHome.h"

#include "NodeFixtures.h"

#include "AppDatabase.h"
#include "DatabaseEnvironment.h"
#include "OutboundRepository.h"
#include "RunTask.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <stdexcept>

namespace bench {

namespace {

void makeFolders(const QDir& home) {
    for (const char* sub : {"data", "config", "cache", "runtime"}) home.mkpath(QString::fromLatin1(sub));
    // The runtime folder must be private, or Qt takes another.
    QFile(home.filePath(QStringLiteral("runtime"))).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

// m_dir is declared before m_path, so the temporary folder exists by the time its path is read. It
// is deleted together with this object.
PrivateHome::PrivateHome() : m_dir(std::in_place), m_path(m_dir->path()) {
    if (!m_dir->isValid()) throw std::runtime_error("no temporary folder");
    makeFolders(QDir(m_path));
}

// Leaves m_dir empty, so no destructor removes the folder.
PrivateHome::PrivateHome(const QString& path) : m_path(path) {
    if (!QDir().mkpath(path)) throw std::runtime_error("could not make the home folder");
    makeFolders(QDir(m_path));
}

QString PrivateHome::dataHome() const { return QDir(m_path).filePath(QStringLiteral("data")); }
QString PrivateHome::cacheHome() const { return QDir(m_path).filePath(QStringLiteral("cache")); }
QString PrivateHome::supportDirectory() const { return QDir(dataHome()).filePath(QStringLiteral("ombrix")); }

void seedNodes(const PrivateHome& home, int count) {
    const QString support = home.supportDirectory();
    QDir().mkpath(support);
    db::DatabaseEnvironment environment = db::standardEnvironment(support);
    const QString cache = home.cacheHome();
    // Points the cache into this home instead of the standard place. The lambda holds its own copy
    // of the string and does not depend on the home object.
    environment.cacheDirectory = [cache] { return cache; };
    db::AppDatabase database(support, environment);
    db::OutboundRepository repository(database);
    if (count > 0) {
        QList<db::OutboundHandler> rows;
        for (db::OutboundHandler& node : makeMixedNodes(count)) rows.push_back(std::move(node));
        engine::testing::runTask(repository.addHandlersToGroup(std::move(rows), QStringLiteral("default")));
    }
    // Also opens the database when nothing was stored, and checks what was.
    const auto stored = engine::testing::runTask(repository.getHandlers());
    // Compares everything the repository returns, not just the rows added above.
    if (stored.size() != count) throw std::runtime_error("the seeded database holds another number of nodes");
}

void placeGeoFiles(const PrivateHome& home) {
    const QDir support(home.supportDirectory());
    // The names the program looks for; the development core only copies the contents.
    for (const char* name : {"geosite.dat", "geoip.dat", "geosite_simplified.dat", "geoip_simplified.dat"}) {
        QFile file(support.filePath(QString::fromLatin1(name)));
        // Opening for writing truncates an older file, and a write shorter than 65,536 bytes
        // counts as a failure too.
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(64 * 1024, 'g')) != 64 * 1024)
            throw std::runtime_error("could not place the geo files");
    }
}

void copySupportFolder(const PrivateHome& from, const PrivateHome& to) {
    const QDir source(from.supportDirectory());
    QDirIterator files(source.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        // Keeps the layout below the support folder: a file at a/b in the source lands at a/b in
        // the target.
        const QString target = QDir(to.supportDirectory()).filePath(source.relativeFilePath(file));
        QDir().mkpath(QFileInfo(target).path());
        // QFile::copy does not overwrite, so a target that already holds a file of the same name
        // ends in the exception.
        if (!QFile::copy(file, target)) throw std::runtime_error("could not copy the seeded support folder");
    }
}

} // namespace bench
