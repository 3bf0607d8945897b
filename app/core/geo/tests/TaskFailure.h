#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>
#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace core::testing {

// Runs the task to its end on a nested loop and gives its error text, or none on success.
// QCoro::waitFor alone never returns from a task that throws.
std::optional<QString> failureOf(QCoro::Task<> task);

} // namespace core::testing
