#pragma once

#include <QString>

namespace nodes {

// Writes "<line>: <error>" to the general log at error level and records it in the error file.
void logNodeTestFailure(const QString& line, const QString& error);

} // namespace nodes
