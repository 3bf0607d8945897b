#pragma once

#include <QCoroTask>

#include <optional>

class QDialog;

namespace ui {

// The result the dialog finished with, or none when it was deleted before it finished (with the
// window under it, say). A wait on `finished` alone never ends then, and leaks its task.
QCoro::Task<std::optional<int>> dialogResult(QDialog& dialog);

} // namespace ui
