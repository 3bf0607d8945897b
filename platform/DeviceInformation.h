#pragma once

#include <QString>

#include <optional>

namespace platform {

// The running Windows version as the log upload record reports it.
struct WindowsDeviceInfo {
    int majorVersion = 0;
    int platformId = 0;
    int productType = 0;
    QString productName;
    bool operator==(const WindowsDeviceInfo&) const = default;
};

// What the system tells about the device; other systems give no Windows information.
class DeviceInformation {
public:
    virtual ~DeviceInformation() = default;
    virtual std::optional<WindowsDeviceInfo> windowsInfo() const = 0;
};

} // namespace platform
