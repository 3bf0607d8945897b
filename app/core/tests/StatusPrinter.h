#pragma once

#include "YxStatus.h"

#include <ostream>

namespace core {

// Test failures name the status instead of showing its bytes.
inline void PrintTo(YxStatus status, std::ostream* out) {
    *out << toString(status).toStdString();
}

} // namespace core
