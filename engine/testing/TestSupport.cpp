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

bool holdsFor(const std::function<bool()>& pred, std::chrono::milliseconds window) {
    QDeadlineTimer deadline(window);
    while (!deadline.hasExpired()) {
        if (!pred()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents();
        QThread::yieldCurrentThread();
    }
    return pred();
}

bool reachesAndStays(const std::function<bool()>& pred, std::chrono::milliseconds window) {
    return processEventsUntil(pred) && holdsFor(pred, window);
}

void processEventsFor(std::chrono::milliseconds window) {
    holdsFor([] { return true; }, window);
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
