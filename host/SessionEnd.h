#pragma once

#include "ShutdownNotice.h"

#include <QCoroTask>

#include <chrono>

namespace engine::channels {
class BinaryMessenger;
}

namespace host {

// The end of the session, from whichever source says so first (SIGTERM, the session manager,
// the login manager): the application is told once, and each source waits for its answer, at
// most the limit, with the event loop running, so the system proxy it set is taken back before
// the process ends.
class SessionEnd {
public:
    explicit SessionEnd(engine::channels::BinaryMessenger& messenger,
                        std::chrono::milliseconds limit = kShutdownReplyLimit);
    SessionEnd(const SessionEnd&) = delete;
    SessionEnd& operator=(const SessionEnd&) = delete;

    // Resumes once the application answered, gave up, or the limit passed; at once when that
    // already happened.
    QCoro::Task<> notifyOnce();
    // SIGTERM: the notice, then the event loop ends with exit code 0.
    QCoro::Task<> terminate();
    // notifyOnce in a nested event loop, for a source that must have the answer before it
    // returns.
    void notifyOnceBlocking();
    // The session manager asks to save before the session ends. The user can still cancel the
    // logout, so nothing changes yet; the notice waits for the application's end.
    void endRequested() { m_endRequested = true; }
    // The application's event loop has ended (aboutToQuit): after endRequested, this is the
    // session's end, and the notice goes before the process does.
    void applicationEnds();

private:
    enum class Notice { notSent, waiting, done };

    engine::channels::BinaryMessenger& m_messenger;
    std::chrono::milliseconds m_limit;
    Notice m_notice = Notice::notSent;
    bool m_endRequested = false;
};

} // namespace host
