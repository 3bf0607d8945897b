#include "TestSupport.h"

#include "AppError.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace engine::testing {

bool processEventsUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
    QDeadlineTimer deadline(timeout);
    while (!pred()) {
        if (deadline.hasExpired()) return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents();
        QThread::yieldCurrentThread();
    }
    return true;
}

void drainEvents() {
    for (int i = 0; i < 100; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

QString errorTextOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const AppError& e) {
        return e.text();
    }
    return {};
}

} // namespace engine::testing
