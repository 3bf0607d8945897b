#pragma once

#include <QString>

#include <spdlog/common.h>

#include <memory>

namespace spdlog {
class logger;
}

namespace logging {

// Writes a record with an optional error and stack trace; the boxed layout shows them in
// sections of their own.
void writeRecord(spdlog::logger& logger, spdlog::level::level_enum level, const QString& message,
                 const QString& error = {}, const QString& stack = {});

// Splits a record written by writeRecord back into its parts.
struct RecordParts {
    QString message;
    QString error;
    QString stack;
};
RecordParts splitRecord(std::string_view payload);

} // namespace logging
