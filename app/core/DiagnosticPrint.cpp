/*
 * Writes the line and its newline in one fwrite, then flushes at once.
 */
#include "DiagnosticPrint.h"

#include <cstdio>

namespace core {

void printDiagnostic(const QString& line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

} // namespace core
