#pragma once

#include "RunTask.h"

#include <QCoroTask>

namespace db::testing {

// The task's result, its exception rethrown; a task that never ends fails the test.
template <typename T>
T awaitTask(QCoro::Task<T> task) {
    return engine::testing::runTask(std::move(task));
}

} // namespace db::testing
