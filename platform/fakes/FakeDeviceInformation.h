/*
 * Returns the Windows information put in its public field, none until set.
 */
#pragma once

#include "DeviceInformation.h"

namespace platform::fakes {

class FakeDeviceInformation final : public DeviceInformation {
public:
    std::optional<WindowsDeviceInfo> windowsInfo() const override { return windows; }
    std::optional<WindowsDeviceInfo> windows;
};

} // namespace platform::fakes
