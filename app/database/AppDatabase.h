#pragma once

#include "AppError.h"
#include "Connection.h"
#include "DatabaseEnvironment.h"
#include "DatabaseWorker.h"
#include "OpenHooks.h"
#include "Subscription.h"
#include "TableUpdate.h"

#include <QCoroTask>
#include <QString>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <type_traits>

namespace db {

class AppDatabase;

namespace detail {
template <typename R>
class RunAwaiter {
public:
    RunAwaiter(AppDatabase& database, std::function<R(Connection&)> fn)
        : m_database(database), m_fn(std::move(fn)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle);
    R await_resume() {
        if (m_error) std::rethrow_exception(m_error);
        if constexpr (!std::is_void_v<R>) return std::move(*m_result);
    }

private:
    using Stored = std::conditional_t<std::is_void_v<R>, bool, R>;
    AppDatabase& m_database;
    std::function<R(Connection&)> m_fn;
    std::optional<Stored> m_result;
    std::exception_ptr m_error;
};
} // namespace detail

// A query over some tables that runs again, on the worker, whenever a change to one of them is
// reported. Each subscriber gets the current result at once and a fresh one after every change,
// on the UI thread, until its subscription ends.
template <typename T>
class LiveQuery {
public:
    using ValueHandler = std::function<void(const T&)>;
    using ErrorHandler = std::function<void(const engine::AppError&)>;

    LiveQuery(AppDatabase& database, std::set<QString> tables, std::function<T(Connection&)> query)
        : m_database(&database), m_tables(std::move(tables)), m_query(std::move(query)) {}

    [[nodiscard]] engine::Subscription subscribe(ValueHandler onValue, ErrorHandler onError = {}) const;

private:
    AppDatabase* m_database;
    std::set<QString> m_tables;
    std::function<T(Connection&)> m_query;
};

// The one database of the application: a file in the support directory, reached through one
// connection on a background worker. Nothing is opened until the first request; that request
// runs the open sequence first, and its failure fails every request of the run.
class AppDatabase {
public:
    static constexpr int schemaVersion = kSchemaVersion;

    AppDatabase(QString supportDirectory, DatabaseEnvironment environment,
                OpenHooks hooks = standardOpenHooks());
    // Finishes the requests already queued, then closes the connection.
    ~AppDatabase();
    AppDatabase(const AppDatabase&) = delete;
    AppDatabase& operator=(const AppDatabase&) = delete;

    QString filePath() const;

    // Runs fn(connection) on the worker and resumes the caller on the UI thread with its result
    // or its exception; called on the UI thread. The changes that fn commits reach the live
    // queries before the caller resumes.
    template <typename F>
    auto run(F fn) -> QCoro::Task<std::invoke_result_t<F&, Connection&>>;

    template <typename T>
    LiveQuery<T> watch(std::set<QString> tables, std::function<T(Connection&)> query) {
        return LiveQuery<T>(*this, std::move(tables), std::move(query));
    }

    // Announces changes (for example made by another connection); the cascade rules add the
    // tables they reach, and every live query over one of them runs again. UI thread.
    void propagateTableUpdates(const TableUpdates& updates);

    // Internal: queue a job for the worker, starting it at the first request.
    void post(DatabaseWorker::Job job);
    // Internal, on the worker: a request failed. A damaged file is told to the user, once a run.
    void noticeFailure(const std::exception_ptr& error);
    using LiveRun = std::function<std::shared_ptr<void>(Connection&)>;
    using LiveDeliver = std::function<void(const std::shared_ptr<void>&)>;
    engine::Subscription subscribeLive(std::set<QString> tables, LiveRun run, LiveDeliver deliver,
                                       std::function<void(const engine::AppError&)> onError);

private:
    struct Core;
    std::shared_ptr<Core> m_core;
};

template <typename R>
void detail::RunAwaiter<R>::await_suspend(std::coroutine_handle<> handle) {
    m_database.post([this, handle](DatabaseWorker::Session& session) -> DatabaseWorker::Continuation {
        try {
            if constexpr (std::is_void_v<R>) {
                m_fn(session.connection());
                m_result.emplace(true);
            } else {
                m_result.emplace(m_fn(session.connection()));
            }
        } catch (...) {
            m_error = std::current_exception();
            m_database.noticeFailure(m_error);
        }
        return [handle] { handle.resume(); };
    });
}

template <typename F>
auto AppDatabase::run(F fn) -> QCoro::Task<std::invoke_result_t<F&, Connection&>> {
    using R = std::invoke_result_t<F&, Connection&>;
    if constexpr (std::is_void_v<R>) {
        co_await detail::RunAwaiter<void>(*this, std::move(fn));
    } else {
        co_return co_await detail::RunAwaiter<R>(*this, std::move(fn));
    }
}

template <typename T>
engine::Subscription LiveQuery<T>::subscribe(ValueHandler onValue, ErrorHandler onError) const {
    auto query = m_query;
    return m_database->subscribeLive(
        m_tables,
        [query](Connection& connection) -> std::shared_ptr<void> {
            return std::make_shared<T>(query(connection));
        },
        [onValue = std::move(onValue)](const std::shared_ptr<void>& value) {
            onValue(*static_cast<const T*>(value.get()));
        },
        std::move(onError));
}

} // namespace db
