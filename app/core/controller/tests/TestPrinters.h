#pragma once

#include "YxStatus.h"

#include <QString>

#include <ostream>

// Readable failure messages for the types the tests compare. Every test source includes this
// (through the fixture), so no instantiation of a printer ever misses it.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace core {
inline void PrintTo(YxStatus status, std::ostream* os) { *os << toString(status).toStdString(); }
} // namespace core
