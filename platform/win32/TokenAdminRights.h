#pragma once

#include "AdminRights.h"

namespace platform::win32 {

// Whether the process token is elevated; false whenever the token cannot be read.
class TokenAdminRights final : public AdminRights {
public:
    bool isRunningAsAdmin() const override;
};

} // namespace platform::win32
