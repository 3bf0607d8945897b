#include "Executor.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace engine {

void postToUi(std::function<void()> fn) {
    postTo(QCoreApplication::instance(), std::move(fn));
}

void postTo(QObject* context, std::function<void()> fn) {
    if (!context) return;  // no event loop: nothing will ever run it
    QMetaObject::invokeMethod(context, std::move(fn), Qt::QueuedConnection);
}

bool isUiThread() {
    const auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace engine
