/*
 * Joins a test's log line and its error into one entry.
 */
#include "NodeTestLog.h"

#include "Log.h"

namespace nodes {

void logNodeTestFailure(const QString& line, const QString& error) {
    engine::logError(line + QStringLiteral(": ") + error);
}

} // namespace nodes
