#pragma once

#include <QString>

namespace core {

// One line on the standard output: the tunnel's own diagnostics go there, not to the log.
// Safe from any thread. Never pass configuration bytes or keys.
void printDiagnostic(const QString& line);

} // namespace core
