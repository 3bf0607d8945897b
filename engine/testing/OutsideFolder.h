#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace engine::testing {

// A folder outside the program's own, with sentinel files and folders whose content and mode must
// never change, for tests that put a link or a file where a folder of the program should be.
class OutsideFolder {
public:
    OutsideFolder();
    QString path() const { return m_dir.path(); }

    // Replaces whatever is at place with a link to this folder (or to one sentinel file of it).
    bool linkFrom(const QString& place) const;
    bool linkFileFrom(const QString& place) const;
    // Puts a regular file with a known content where a folder should be; unchangedFile() checks it.
    static bool fileAt(const QString& place);
    static bool unchangedFile(const QString& place);

    // One line per sentinel whose content, mode or presence changed, and per entry that appeared.
    QStringList changes() const;

private:
    QTemporaryDir m_dir;
    QStringList m_snapshot;
    QStringList snapshot() const;
};

} // namespace engine::testing
