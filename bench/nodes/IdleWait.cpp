/*
 * Waits for a condition by polling it from a timer inside a nested event loop.
 */
#include "IdleWait.h"

#include <QEventLoop>
#include <QTimer>

namespace bench {

bool waitOnLoopUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
    if (pred()) return true;
    QEventLoop loop;
    QTimer check;
    check.setInterval(std::chrono::milliseconds(5));
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (pred()) loop.quit();
    });
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    check.start();
    loop.exec();
    // Asked again because either the check or the timeout may have ended the loop.
    return pred();
}

} // namespace bench
