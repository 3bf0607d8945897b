#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace core {

// Keeps a copy of a set of files while they are being replaced, so that a replacement the core
// cannot use is undone. Unless commit() was called, the destructor puts the earlier state back:
// each backed-up file returns, and a file that did not exist before is removed again.
class GeoFileBackup {
public:
    // Copies each existing file to "<file>.bak"; throws engine::AppError when a copy fails.
    explicit GeoFileBackup(const QStringList& files);
    ~GeoFileBackup();
    GeoFileBackup(const GeoFileBackup&) = delete;
    GeoFileBackup& operator=(const GeoFileBackup&) = delete;

    // The new files are good: drop the copies.
    void commit();
    // Puts the earlier state back now; failures are logged.
    void restore();

private:
    struct Entry {
        QString file;
        bool existed = false;
    };
    static QString backupPath(const QString& file);

    std::vector<Entry> m_entries;
    bool m_done = false;
};

} // namespace core
