#pragma once

#include "QtPrinters.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <ostream>

namespace core::testing {

// Runs the task to its end on a nested loop and gives its error text, or none on success.
std::optional<QString> failureOf(QCoro::Task<> task);

} // namespace core::testing
