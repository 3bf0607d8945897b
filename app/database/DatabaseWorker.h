#pragma once

#include "TableUpdate.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace db {

class Connection;

// The background thread that owns the database's only connection. Jobs run one at a time in
// the order posted. The connection is opened by the first job that asks for it; an open that
// fails fails that job and every later one with the same error.
class DatabaseWorker {
public:
    using Opener = std::function<std::unique_ptr<Connection>()>;
    // What a job hands back to run on the caller's side once it is done.
    using Continuation = std::function<void()>;
    // Called on the worker after each job with the changes it committed and its continuation,
    // so that live queries learn of a change before the writer resumes.
    using Completion = std::function<void(TableUpdates, Continuation)>;

    class Session {
    public:
        // The open connection; opens it on first use and rethrows a failed open.
        Connection& connection();

    private:
        friend class DatabaseWorker;
        explicit Session(DatabaseWorker& worker) : m_worker(worker) {}
        DatabaseWorker& m_worker;
    };
    using Job = std::function<Continuation(Session&)>;

    DatabaseWorker(Opener opener, Completion completion);
    // Runs the jobs already posted, then stops the thread.
    ~DatabaseWorker();
    DatabaseWorker(const DatabaseWorker&) = delete;
    DatabaseWorker& operator=(const DatabaseWorker&) = delete;

    void post(Job job);

private:
    void loop(std::stop_token stop);
    Connection& connection();

    Opener m_opener;
    Completion m_completion;
    std::unique_ptr<Connection> m_connection;
    std::exception_ptr m_openError;
    bool m_openTried = false;

    std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::deque<Job> m_jobs;
    std::jthread m_thread;  // last: starts after everything above exists
};

} // namespace db
