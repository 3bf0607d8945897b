#include "DatabaseWorker.h"

#include "Connection.h"

#include "Log.h"

namespace db {

Connection& DatabaseWorker::Session::connection() { return m_worker.connection(); }

DatabaseWorker::DatabaseWorker(Opener opener, Completion completion)
    : m_opener(std::move(opener)), m_completion(std::move(completion)),
      m_thread([this](std::stop_token stop) { loop(stop); }) {}

DatabaseWorker::~DatabaseWorker() {
    m_thread.request_stop();
    m_wake.notify_all();
    m_thread.join();
}

void DatabaseWorker::post(Job job) {
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

Connection& DatabaseWorker::connection() {
    if (!m_openTried) {
        m_openTried = true;
        try {
            m_connection = m_opener();
        } catch (...) {
            m_openError = std::current_exception();
        }
    }
    if (m_openError) std::rethrow_exception(m_openError);
    return *m_connection;
}

void DatabaseWorker::loop(std::stop_token stop) {
    Session session(*this);
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, stop, [this] { return !m_jobs.empty(); });
            if (m_jobs.empty()) break;  // stop requested and nothing left to run
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        Continuation continuation;
        try {
            continuation = job(session);
        } catch (const std::exception& e) {
            // Jobs report their own errors; this only keeps the thread alive.
            engine::logError(QStringLiteral("database job"), e);
        }
        job = nullptr;
        TableUpdates changes;
        if (m_connection) changes = m_connection->takeCommittedChanges();
        if (m_completion) m_completion(std::move(changes), std::move(continuation));
    }
    m_connection.reset();
}

} // namespace db
