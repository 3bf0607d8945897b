#pragma once

#include "QtPrinters.h"

#include "YxStatus.h"

#include <QString>

#include <ostream>

// Readable failure messages for the types the tests compare. Every test source includes this
// (through the fixture), so no instantiation of a printer ever misses it.
namespace core {
inline void PrintTo(YxStatus status, std::ostream* os) { *os << toString(status).toStdString(); }
} // namespace core
