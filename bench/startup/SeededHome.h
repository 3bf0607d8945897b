#pragma once

#include <QString>
#include <QTemporaryDir>

#include <optional>

namespace bench {

// A private home for one start of the program: HOME and the XDG folders inside a temporary
// folder, so the single-instance lock and the support folder are its own.
class PrivateHome {
public:
    PrivateHome();
    // A home kept at `path` after the run, to profile one start by hand.
    explicit PrivateHome(const QString& path);
    QString path() const { return m_path; }
    QString dataHome() const;
    QString cacheHome() const;
    // Where the program keeps its database: its application folder in the data home.
    QString supportDirectory() const;

private:
    std::optional<QTemporaryDir> m_dir;
    QString m_path;
};

// Stores `count` mixed nodes through the repository in the home's support folder and closes the
// database; with 0 the database is only made.
void seedNodes(const PrivateHome& home, int count);

// Puts the four geo files in the home's support folder, so that a start finds them and fetches
// none: without them the start runs the download's fallback through every stored node, which
// would be work only the side with nodes does.
void placeGeoFiles(const PrivateHome& home);

// Copies the template's support folder into a fresh home.
void copySupportFolder(const PrivateHome& from, const PrivateHome& to);

} // namespace bench
