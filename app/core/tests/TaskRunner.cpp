#include "TaskRunner.h"
#include "RunTask.h"

namespace core::testing {

namespace {

QCoro::Task<> capture(QCoro::Task<> task, QString& failure) {
    try {
        co_await std::move(task);
    } catch (const engine::AppError& e) {
        failure = e.text();
    }
}

} // namespace

QString failureOf(QCoro::Task<> task) {
    QString failure;
    engine::testing::runTask(capture(std::move(task), failure));
    return failure;
}

} // namespace core::testing
