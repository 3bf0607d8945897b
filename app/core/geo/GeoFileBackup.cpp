/*
 * Guards a set of files by scope: the constructor copies them aside, and the destructor rolls back
 * unless commit() or restore() has already settled the matter through m_done. For a pair where
 * a.dat existed and b.dat did not, a rollback moves a.dat.bak over a.dat and deletes b.dat.
 */
#include "GeoFileBackup.h"

#include "AppError.h"
#include "FileReplace.h"
#include "Log.h"

#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace core {

GeoFileBackup::GeoFileBackup(const QStringList& files) {
    for (const QString& file : files) {
        Entry entry{file, QFileInfo::exists(file)};
        if (entry.existed) {
            std::error_code error;
            // An earlier backup goes first: copying over a link would write wherever it points.
            std::filesystem::remove(std::filesystem::path(backupPath(file).toStdU16String()), error);
            error.clear();
            std::filesystem::copy_file(std::filesystem::path(file.toStdU16String()),
                                       std::filesystem::path(backupPath(file).toStdU16String()),
                                       std::filesystem::copy_options::overwrite_existing, error);
            if (error) {
                // A throwing constructor runs no destructor: drop the copies made so far.
                for (const Entry& done : m_entries) {
                    if (done.existed) removeFileQuietly(backupPath(done.file));
                }
                throw engine::AppError(QStringLiteral("cannot back up %1: %2")
                                           .arg(file, QString::fromStdString(error.message())));
            }
        }
        // Added after its copy succeeded, so the clean-up above meets finished copies alone.
        m_entries.push_back(std::move(entry));
    }
}

GeoFileBackup::~GeoFileBackup() {
    if (!m_done) restore();
}

QString GeoFileBackup::backupPath(const QString& file) { return file + QStringLiteral(".bak"); }

void GeoFileBackup::commit() {
    // Set before the clean-up so that the destructor will not restore from copies that are gone.
    m_done = true;
    for (const Entry& entry : m_entries) {
        if (entry.existed) removeFileQuietly(backupPath(entry.file));
    }
}

void GeoFileBackup::restore() {
    m_done = true;
    for (const Entry& entry : m_entries) {
        if (!entry.existed) {
            if (QFileInfo::exists(entry.file)) removeFileQuietly(entry.file);
            continue;
        }
        // Caught per file, so one failure does not stop the others from returning, and nothing
        // escapes when the destructor is the caller.
        try {
            // The move uses up the backup, so no .bak file is left behind.
            replaceFile(backupPath(entry.file), entry.file);
        } catch (const engine::AppError& e) {
            engine::logError(QStringLiteral("cannot restore ") + entry.file, e);
        }
    }
}

} // namespace core
