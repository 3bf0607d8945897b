/*
 * Answers the admin question from a public flag, true until changed.
 */
#pragma once

#include "AdminRights.h"

namespace platform::fakes {

class FakeAdminRights final : public AdminRights {
public:
    bool isRunningAsAdmin() const override { return elevated; }
    bool elevated = true;
};

} // namespace platform::fakes
