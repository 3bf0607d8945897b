#include "SessionEnd.h"

#include "Detach.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <QCoro/QCoroTimer>

namespace host {
namespace {

QCoro::Task<> notifyThenLeave(SessionEnd& end, QEventLoop& loop, bool& finished) {
    co_await end.notifyOnce();
    finished = true;
    loop.quit();
}

} // namespace

SessionEnd::SessionEnd(engine::channels::BinaryMessenger& messenger, std::chrono::milliseconds limit)
    : m_messenger(messenger), m_limit(limit) {}

QCoro::Task<> SessionEnd::notifyOnce() {
    if (m_notice == Notice::notSent) {
        m_notice = Notice::waiting;
        co_await notifyShutdownWithin(m_messenger, m_limit);
        m_notice = Notice::done;
        co_return;
    }
    // Another source sent it: its wait is bounded, so this one is too.
    QTimer tick;
    while (m_notice == Notice::waiting) {
        tick.start(std::chrono::milliseconds(20));
        co_await tick;
    }
}

QCoro::Task<> SessionEnd::terminate() {
    co_await notifyOnce();
    QCoreApplication::exit(0);
}

void SessionEnd::notifyOnceBlocking() {
    QEventLoop loop;
    bool finished = false;
    engine::detach(notifyThenLeave(*this, loop, finished), QStringLiteral("notifyShutdown"));
    if (!finished) loop.exec();
}

void SessionEnd::applicationEnds() {
    if (m_endRequested) notifyOnceBlocking();
}

} // namespace host
