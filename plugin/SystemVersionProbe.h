#pragma once

#include "VersionProbe.h"

#include <memory>

namespace yx_windows {

// The probe of the system this library was built for.
std::unique_ptr<VersionProbe> systemVersionProbe();

} // namespace yx_windows
