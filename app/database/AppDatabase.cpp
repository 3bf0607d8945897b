/*
 * Runs database jobs on a worker that is started by the first posted job, and keeps live queries
 * up to date. Table changes reported by the worker go to the UI thread, through applyCascades and
 * into the live query store, whose listeners schedule a new run on the worker; the result comes
 * back to the UI thread for delivery. Core holds the shared state, and the callbacks that may
 * outlast it keep weak references.
 */
#include "AppDatabase.h"

#include "AppDirectories.h"
#include "CascadeRules.h"
#include "DamagedDatabase.h"
#include "Executor.h"
#include "LiveQueryStore.h"
#include "Log.h"
#include "OpenSequence.h"

#include <sqlite3.h>

#include <atomic>

namespace db {

namespace {

// SQLite's temporary files follow the application's cache directory (a process-wide setting).
void setTemporaryDirectory(const QString& directory) {
    const QByteArray path = directory.toUtf8();
    char* previous = sqlite3_temp_directory;
    // SQLite requires memory from its own allocator here. The old string is freed after the
    // pointer is replaced; sqlite3_free accepts a null pointer, so a first call needs no special
    // case.
    sqlite3_temp_directory = sqlite3_mprintf("%s", path.constData());
    sqlite3_free(previous);
}

} // namespace

struct AppDatabase::Core : std::enable_shared_from_this<AppDatabase::Core> {
    struct LiveEntry {
        LiveRun run;
        LiveDeliver deliver;
        std::function<void(const engine::AppError&)> onError;
        std::atomic<bool> queued{false};
        bool alive = true;  // UI thread only
    };

    QString path;
    DatabaseEnvironment env;
    std::atomic<bool> damageTold{false};
    OpenHooks hooks;
    LiveQueryStore liveQueries;
    std::unique_ptr<DatabaseWorker> worker;  // last: its jobs may still use the members above

    // A failed temporary directory is reported and the start goes on; a failed worker is reported
    // and thrown. worker then stays empty, so the next post tries again.
    void startWorker() {
        try {
            setTemporaryDirectory(env.cacheDirectory());
        } catch (const std::exception& e) {
            const QString text = engine::errorText(e);
            if (env.logError) env.logError(QStringLiteral("Error setting sqlite3 temp directory"), text);
            if (env.reportError) env.reportError(QStringLiteral("Error setting sqlite3 temp directory"), text);
        }
        // Core owns the worker, so a strong reference in the worker's callback would keep both
        // alive.
        std::weak_ptr<Core> weak = weak_from_this();
        try {
            worker = std::make_unique<DatabaseWorker>(
                [this] { return openDatabaseFile(path, env, hooks); },
                [weak](TableUpdates changes, DatabaseWorker::Continuation continuation) {
                    if (changes.empty() && !continuation) return;
                    engine::postToUi([weak, changes = std::move(changes), continuation = std::move(continuation)] {
                        // Changes go out before the continuation, so affected live queries are
                        // already scheduled when it runs. The continuation runs even when Core is
                        // gone.
                        if (!changes.empty()) {
                            if (auto core = weak.lock()) core->propagate(changes);
                        }
                        if (continuation) continuation();
                    });
                });
        } catch (const std::exception& e) {
            const QString text = engine::errorText(e);
            if (env.logError) env.logError(QStringLiteral("Error creating database"), text);
            if (env.reportError) env.reportError(QStringLiteral("Error creating database"), text);
            throw engine::AppError(text);
        }
    }

    void post(DatabaseWorker::Job job) {
        if (!worker) startWorker();
        worker->post(std::move(job));
    }

    void propagate(const TableUpdates& updates) { liveQueries.notify(applyCascades(updates)); }

    // Worker thread. Any read may be the first to meet damage that came after the open.
    void noticeFailure(const engine::AppError& error) {
        // The damage test comes first, or an unrelated error would use up the flag. exchange
        // returns the old value, so one caller gets through even when threads race.
        if (!isDamagedFile(error) || damageTold.exchange(true)) return;
        if (env.logError) env.logError(QStringLiteral("Database damaged: ") + path, error.text());
        if (env.reportError) env.reportError(QStringLiteral("database damaged"), error.text());
        if (!env.showSnackBar || !env.uiLanguage) return;
        // Copies what it needs, so the posted task does not depend on Core.
        engine::postToUi([language = env.uiLanguage, show = env.showSnackBar, path = path] {
            if (const auto current = language()) show(damagedDatabaseText(*current, path));
        });
    }

    void schedule(const std::shared_ptr<LiveEntry>& entry) {
        // A run already queued will see this change too.
        if (entry->queued.exchange(true)) return;
        post([entry, weak = weak_from_this()](DatabaseWorker::Session& session) -> DatabaseWorker::Continuation {
            // Cleared before the query runs: a change during the run then queues another one,
            // where clearing afterwards could lose it.
            entry->queued = false;
            std::shared_ptr<void> value;
            std::optional<engine::AppError> error;
            try {
                value = entry->run(session.connection());
            } catch (const engine::AppError& e) {
                error = e;
                if (const auto core = weak.lock()) core->noticeFailure(e);
            } catch (const std::exception& e) {
                error = engine::AppError(engine::errorText(e));
            }
            return [entry, value = std::move(value), error = std::move(error)] {
                // The subscription may have ended while the run was queued or under way.
                if (!entry->alive) return;
                if (!error) {
                    entry->deliver(value);
                } else if (entry->onError) {
                    entry->onError(*error);
                } else {
                    engine::logError(QStringLiteral("live query"), *error);
                }
            };
        });
    }
};

AppDatabase::AppDatabase(QString supportDirectory, DatabaseEnvironment environment, OpenHooks hooks)
    : m_core(std::make_shared<Core>()) {
    m_core->path = databaseFilePath(supportDirectory);
    m_core->env = std::move(environment);
    m_core->hooks = std::move(hooks);
}

// Ends the worker while the other members still exist, even if a task holds a reference to Core at
// that moment.
AppDatabase::~AppDatabase() { m_core->worker.reset(); }

QString AppDatabase::filePath() const { return m_core->path; }

void AppDatabase::post(DatabaseWorker::Job job) { m_core->post(std::move(job)); }

void AppDatabase::noticeFailure(const std::exception_ptr& error) {
    try {
        // Rethrowing is how the type inside an exception_ptr is found; the pointer must not be
        // null.
        std::rethrow_exception(error);
    } catch (const engine::AppError& e) {
        m_core->noticeFailure(e);
    } catch (const std::exception&) {
        // Only SQLite's own errors tell a damaged file.
    }
}

void AppDatabase::propagateTableUpdates(const TableUpdates& updates) { m_core->propagate(updates); }

engine::Subscription AppDatabase::subscribeLive(std::set<QString> tables, LiveRun run, LiveDeliver deliver,
                                                std::function<void(const engine::AppError&)> onError) {
    auto entry = std::make_shared<Core::LiveEntry>();
    entry->run = std::move(run);
    entry->deliver = std::move(deliver);
    entry->onError = std::move(onError);
    // The listener is stored inside Core, so a strong reference to Core would form a cycle. The
    // entry is kept alive by the subscription and by queued runs.
    std::weak_ptr<Core> weakCore = m_core;
    std::weak_ptr<Core::LiveEntry> weakEntry = entry;
    const auto id = m_core->liveQueries.add(std::move(tables), [weakCore, weakEntry] {
        auto core = weakCore.lock();
        auto entry = weakEntry.lock();
        if (core && entry) core->schedule(entry);
    });
    // First run, so the subscriber gets a result without waiting for a change.
    m_core->schedule(entry);
    return engine::Subscription([weakCore, entry, id] {
        // alive is a plain bool read by the delivery on the UI thread, so the subscription has to
        // end on that thread.
        entry->alive = false;
        if (auto core = weakCore.lock()) core->liveQueries.remove(id);
    });
}

} // namespace db
