#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace platform {
class FilePicker;
}

namespace servers {

// Picks one file and gives its text; none when the pick was cancelled or the file cannot be
// read or is not valid UTF-8 (the caller then leaves its text as it was).
QCoro::Task<std::optional<QString>> pickKeyFileText(platform::FilePicker& picker);

} // namespace servers
