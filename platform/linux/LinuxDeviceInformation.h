#pragma once

#include "DeviceInformation.h"

namespace platform::linux {

// Linux has no Windows version to report, so the record's device information stays empty.
class LinuxDeviceInformation final : public DeviceInformation {
public:
    std::optional<WindowsDeviceInfo> windowsInfo() const override { return std::nullopt; }
};

} // namespace platform::linux
