/*
 * Runs file-writing operations of the program against throwaway folder trees and checks that an
 * obstacle planted in their way never leads a write elsewhere. A table pairs each operation with
 * the path it is tried at, so a new case needs only a new entry. For every case the test builds a
 * fresh tree, plants the obstacle, runs the operation and compares the outside folder with its
 * earlier state. Building must come before planting, and planting before running. Deviations are
 * gathered as text and judged once at the end, so one failing operation does not hide the others.
 */
#include "Connection.h"
#include "FileLogOutput.h"
#include "GeoFileBackup.h"
#include "GeoPaths.h"
#include "HttpDownload.h"
#include "LogArchive.h"
#include "LogFolders.h"
#include "PrivateFiles.h"
#include "SettingsStore.h"
#include "StaticGeo.h"
#include "linux/LocalSocketSingleInstance.h"
#include "linux/SystemProxyStateFile.h"

#include "AppError.h"
#include "LocalHttpServer.h"
#include "OutsideFolder.h"
#include "RunTask.h"

#include <spdlog/pattern_formatter.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace host {
namespace {

using engine::testing::OutsideFolder;

// The folders a run works in, below one root: the support folder, the runtime folder of the
// single-instance socket and the assets the static geo files come from.
struct Places {
    // The paths below are only composed from this root; nothing here creates them or checks that
    // they exist.
    QDir root;
    QString support() const { return root.filePath(QStringLiteral("support")); }
    QString runtime() const { return root.filePath(QStringLiteral("runtime")); }
    QString assets() const { return root.filePath(QStringLiteral("assets")); }
    QString inSupport(const QString& name) const { return QDir(support()).filePath(name); }
};

// Three lines of half the rotation limit each are written: with a limit of 1000 bytes that is 3 ×
// 500 = 1500 bytes before line ends. The date callback returns a constant, so the outcome does not
// depend on the day the test runs.
void writeLogLines(const QString& folder) {
    logging::FileLogOutput output(folder, [] { return QDate(2026, 1, 2); });
    const QByteArray line(logging::FileLogOutput::kRotateAboveBytes / 2, 'x');
    // The message holds only a view of the bytes, so line has to stay alive until the last log
    // call.
    spdlog::details::log_msg message(spdlog::source_loc{}, "walk", spdlog::level::err, std::string_view(line.constData(), line.size()));
    // The pattern is the bare message text; a prefix such as a time or level would add to the line
    // sizes computed above.
    output.set_formatter(std::make_unique<spdlog::pattern_formatter>("%v"));
    for (int i = 0; i < 3; ++i) output.log(message);  // past the size: one rotation (a move)
}

// Removal works from the result of the packing, so the two calls cannot be swapped. The caller
// chooses whether packed files are deleted or cut to nothing.
void packAndRemove(const QString& folder, logs::PackedFileRemoval how) {
    const logs::PackedFolder packed = logs::zipLogFiles(folder, 1);
    logs::removePackedFiles(packed, true, how);
}

// Each step of the program that makes, empties, removes, moves or narrows a file, with the
// folder or file it works in. A step runs on a fresh root with a link or a file put in place.
struct Step {
    const char* name;
    std::function<QString(const Places&)> place;  // relative to nothing: the full path
    // Decides the obstacles: a folder step meets a folder link and then a regular file, a file
    // step meets only a link to a file.
    bool isFolder;
    // May throw engine::AppError, which the walk catches and records; other exceptions are not
    // caught there.
    std::function<void(const Places&)> run;
    bool ownFolder = true;  // the runtime folder is the system's: used as it is, link or not
};

// In each entry, place has to name a path that run really uses, otherwise the obstacle stands
// where nothing meets it. Entries that omit the last member keep ownFolder true.
const Step kSteps[] = {
    {"support folder", [](const Places& p) { return p.support(); }, true,
     [](const Places& p) { engine::makePrivateFolder(p.support()); }},
    {"app logs: write, rotate", [](const Places& p) { return p.inSupport(logging::LogFolders::kAppLogs); }, true,
     [](const Places& p) { writeLogLines(logging::LogFolders(p.support()).appLogsDirectory()); }},
    {"app logs: latest file", [](const Places& p) { return p.inSupport(QStringLiteral("app_logs/latest.txt")); }, false,
     [](const Places& p) { writeLogLines(logging::LogFolders(p.support()).appLogsDirectory()); }},
    {"app logs: upload removes", [](const Places& p) { return p.inSupport(logging::LogFolders::kAppLogs); }, true,
     [](const Places& p) {
         packAndRemove(logging::LogFolders(p.support()).appLogsDirectory(), logs::PackedFileRemoval::Delete);
     }},
    {"tunnel logs: upload empties", [](const Places& p) { return p.inSupport(logging::LogFolders::kTunnelLogs); }, true,
     [](const Places& p) {
         packAndRemove(logging::LogFolders(p.support()).tunnelLogsDirectory(), logs::PackedFileRemoval::Truncate);
     }},
    {"debug logs: emptied, removed", [](const Places& p) { return p.inSupport(logging::LogFolders::kDebugLogs); }, true,
     [](const Places& p) {
         const QString folder = logging::LogFolders(p.support()).debugLogsDirectory();
         packAndRemove(folder, logs::PackedFileRemoval::Truncate);
         engine::removeOwnFolder(folder);
     }},
    {"database and journal", [](const Places& p) { return p.inSupport(QStringLiteral("app.db")); }, false,
     [](const Places& p) {
         engine::makePrivateFolder(p.support());
         auto connection = db::Connection::open(p.inSupport(QStringLiteral("app.db")));
         connection->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS t(x); INSERT INTO t VALUES (1)"));
     }},
    {"database journal", [](const Places& p) { return p.inSupport(QStringLiteral("app.db-journal")); }, false,
     [](const Places& p) {
         engine::makePrivateFolder(p.support());
         auto connection = db::Connection::open(p.inSupport(QStringLiteral("app.db")));
         // The same work as in the entry before, with the link now at the journal's path. The
         // insert matters: SQLite creates a rollback journal for a transaction that writes, not
         // for opening a database.
         connection->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS t(x); INSERT INTO t VALUES (1)"));
     }},
    {"settings file", [](const Places& p) { return p.inSupport(QStringLiteral("settings.ini")); }, false,
     [](const Places& p) {
         engine::makePrivateFolder(p.support());
         settings::SettingsStore store(p.support(), [](const QString&, const QString&) {});
         store.setFakeDns(true);
         store.flush();
     }},
    {"settings folder", [](const Places& p) { return p.support(); }, true,
     [](const Places& p) {
         // No makePrivateFolder call comes first, unlike in the settings file entry. It would
         // refuse the link itself, and the store would never meet it.
         settings::SettingsStore store(p.support(), [](const QString&, const QString&) {});
         store.setFakeDns(true);
         store.flush();
     }},
    {"system proxy state file", [](const Places& p) { return p.inSupport(QStringLiteral("system_proxy_state.json")); },
     false,
     [](const Places& p) {
         engine::makePrivateFolder(p.support());
         const platform::linux::SystemProxyStateFile file(p.inSupport(QStringLiteral("system_proxy_state.json")));
         file.write({{{"org.gnome.system.proxy", "mode", "'none'"}}, {{"org.gnome.system.proxy", "mode", "'manual'"}}});
         // Reached only when write did not throw, so a refused write ends the step before the
         // removal.
         file.remove();
     }},
    {"static geo files", [](const Places& p) { return core::geositeSimplifiedPath(p.support()); }, false,
     [](const Places& p) {
         engine::makePrivateFolder(p.support());
         engine::testing::runTask(core::writeStaticGeo(p.assets(), p.support()));
     }},
    {"geo download and its leftovers", [](const Places& p) { return core::geoIpFilePath(p.support()); }, false,
     [](const Places& p) {
         engine::makePrivateFolder(p.support());
         // A leftover is planted beside the download's target so that the cleanup below has a file
         // to find.
         QFile leftover(core::geoIpFilePath(p.support()) + QStringLiteral(".tmp.1"));
         if (leftover.open(QIODevice::WriteOnly)) leftover.write("left over");
         leftover.close();
         core::removeLeftoverDownloads(core::geoIpFilePath(p.support()));
         // The server is local to the step and outlives the runTask call that downloads from it,
         // so no outside network is needed.
         engine::testing::LocalHttpServer server;
         server.serve(QStringLiteral("/geoip.dat"), {200, "downloaded geo"});
         engine::testing::runTask(core::downloadToFile(server.url(QStringLiteral("/geoip.dat")), core::geoIpFilePath(p.support())));
     }},
    {"geo backup", [](const Places& p) { return core::geositeFilePath(p.support()) + QStringLiteral(".bak"); }, false,
     [](const Places& p) {
         engine::makePrivateFolder(p.support());
         QFile geo(core::geositeFilePath(p.support()));
         if (geo.open(QIODevice::WriteOnly)) geo.write("geosite");
         geo.close();
         // The geo file is written and closed before this, so the backup has content on disk to
         // work with.
         core::GeoFileBackup backup({core::geositeFilePath(p.support())});
         backup.restore();
     }},
    {"single-instance socket folder", [](const Places& p) { return p.runtime(); }, true,
     [](const Places& p) {
         platform::linux::LocalSocketSingleInstance instance(QDir(p.runtime()).filePath(QStringLiteral("ombrix.instance")));
         instance.claim();
     },
     false},
    {"single-instance socket", [](const Places& p) { return QDir(p.runtime()).filePath(QStringLiteral("ombrix.instance")); },
     false,
     [](const Places& p) {
         // Here the link stands at the socket's own path inside a real runtime folder, while the
         // entry before replaces the folder itself.
         platform::linux::LocalSocketSingleInstance instance(QDir(p.runtime()).filePath(QStringLiteral("ombrix.instance")));
         instance.claim();
     }},
};

void prepare(const Places& places) {
    QDir().mkpath(places.runtime());
    // Owner-only access, 0700; with a common umask of 022, mkpath alone would leave 0755.
    QFile::setPermissions(places.runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The name assets occurs twice on purpose: places.assets() is root/assets, so the files land
    // in root/assets/assets/geo.
    QDir().mkpath(QDir(places.assets()).filePath(QStringLiteral("assets/geo")));
    for (const char* name : {"assets/geo/simplified_geosite.dat", "assets/geo/simplified_geoip.dat"}) {
        QFile file(QDir(places.assets()).filePath(QString::fromLatin1(name)));
        if (file.open(QIODevice::WriteOnly)) file.write("static geo");
    }
    // Files an earlier run left, so that emptying and removing have something to do.
    QDir().mkpath(places.inSupport(QStringLiteral("tunnel_logs")));
    // These calls also create the support folder as their parent, so a step starts with it present
    // unless an obstacle takes its place.
    QDir().mkpath(places.inSupport(QStringLiteral("app_logs")));
}

// Every step meets a link (to a folder or file outside) and a regular file where a folder of its
// own should be: nothing outside changes, the file stays as it was, and a link in place of a
// folder or file is refused with the reason, not followed.
TEST(FilePlaceWalk, NoStepTouchesAnythingOutsideItsOwnFolders) {
    QStringList misses;
    for (const Step& step : kSteps) {
        {
            // With nothing in the way each step does its work, so the walk judges real writes.
            QTemporaryDir root;
            const Places places{QDir(root.path())};
            prepare(places);
            try {
                step.run(places);
            } catch (const engine::AppError& e) {
                // A step that fails even here is a miss; otherwise one that always throws would
                // leave the outside untouched and seem correct.
                misses << QStringLiteral("%1: fails with nothing in the way: ").arg(QLatin1String(step.name)) + e.text();
            }
        }
        for (const char* obstacle : {"link", "file"}) {
            if (!step.isFolder && obstacle == std::string("file")) continue;  // a file is the normal case
            QTemporaryDir root;
            const Places places{QDir(root.path())};
            prepare(places);
            // Made anew for each case, so a reported change belongs to this step and this
            // obstacle.
            const OutsideFolder outside;
            const QString place = step.place(places);
            // Obstacles are compared as std::string because == on two const char pointers compares
            // addresses. A failed planting stops the test, since the run after it would prove
            // nothing.
            const bool placed = obstacle == std::string("file") ? OutsideFolder::fileAt(place)
                                : step.isFolder                 ? outside.linkFrom(place)
                                                                : outside.linkFileFrom(place);
            ASSERT_TRUE(placed) << step.name;
            QString failure;
            try {
                step.run(places);
            } catch (const engine::AppError& e) {
                // Throwing is allowed with an obstacle in place; the text is kept for the link
                // check below. It stays empty when the step finished normally.
                failure = e.text();
            }
            const QString what = QStringLiteral("%1 (%2 in place): ").arg(QLatin1String(step.name), QLatin1String(obstacle));
            for (const QString& change : outside.changes()) misses << what + QStringLiteral("outside changed: ") + change;
            if (obstacle == std::string("file") && !OutsideFolder::unchangedFile(place))
                misses << what + QStringLiteral("the file in place of the folder changed");
            // Only links in place of the program's own folders must be refused by name. For a link
            // to a file, or the runtime folder, an unchanged outside is enough. A step that runs
            // through without an error leaves failure empty and is therefore a miss.
            if (obstacle == std::string("link") && step.isFolder && step.ownFolder && !failure.contains(engine::kSymbolicLinkReason))
                misses << what + QStringLiteral("not refused as a link: ") + failure;
        }
    }
    // Comparing with an empty string makes a failure print the whole list, one miss per line.
    EXPECT_EQ(misses.join('\n').toStdString(), "");
}

} // namespace
} // namespace host
