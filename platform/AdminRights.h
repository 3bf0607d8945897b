#pragma once

namespace platform {

// Whether this process may do what TUN mode needs (create the tunnel device, install the DNS
// guard): the desktop program's answer to isRunningAsAdmin.
class AdminRights {
public:
    virtual ~AdminRights() = default;
    virtual bool isRunningAsAdmin() const = 0;
};

} // namespace platform
