#pragma once

#include "FilePicker.h"

namespace platform::linux {

// The desktop's file dialog (through Qt, the portal's where there is one), over the active window.
class QtFilePicker final : public FilePicker {
public:
    QCoro::Task<std::optional<QString>> pickFile() override;
};

} // namespace platform::linux
