#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace platform {

// The system's file picker for one existing file of any type.
class FilePicker {
public:
    virtual ~FilePicker() = default;
    // The chosen file's path; none when the user cancelled.
    virtual QCoro::Task<std::optional<QString>> pickFile() = 0;
};

} // namespace platform
