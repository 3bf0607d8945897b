#include "TestSupport.h"

#include "AppError.h"
#include "RunTask.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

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

namespace detail {

void TaskEndBase::finish() {
    done = true;
    if (loop) loop->quit();
}

void waitForTaskEnd(TaskEndBase& end, std::chrono::milliseconds deadline) {
    if (!end.done) {
        QEventLoop loop;
        QTimer expiry;
        expiry.setSingleShot(true);
        QObject::connect(&expiry, &QTimer::timeout, &loop, &QEventLoop::quit);
        expiry.start(deadline);
        end.loop = &loop;
        loop.exec();
        end.loop = nullptr;
    }
    if (end.done) return;
    // The task still runs on what the test made, so the test cannot go on or unwind safely.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    ADD_FAILURE() << (test ? std::string(test->test_suite_name()) + "." + test->name() + ": " : std::string())
                  << "the task did not end within "
                  << std::chrono::duration_cast<std::chrono::seconds>(deadline).count()
                  << " s; the test program ends here";
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(EXIT_FAILURE);
}

} // namespace detail

QString errorTextOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const AppError& e) {
        return e.text();
    }
    return {};
}

} // namespace engine::testing
