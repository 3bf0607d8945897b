#include "LogRecord.h"

#include <spdlog/logger.h>

namespace logging {
namespace {
// Unit separators never occur in log texts we write, so they can mark the sections.
constexpr char kSeparator = '\x1f';
} // namespace

void writeRecord(spdlog::logger& logger, spdlog::level::level_enum level, const QString& message,
                 const QString& error, const QString& stack) {
    if (!logger.should_log(level)) return;
    std::string payload = message.toStdString();
    if (!error.isEmpty() || !stack.isEmpty()) {
        payload += kSeparator;
        payload += error.toStdString();
        payload += kSeparator;
        payload += stack.toStdString();
    }
    logger.log(level, "{}", payload);
}

RecordParts splitRecord(std::string_view payload) {
    RecordParts parts;
    const auto first = payload.find(kSeparator);
    if (first == std::string_view::npos) {
        parts.message = QString::fromUtf8(payload.data(), qsizetype(payload.size()));
        return parts;
    }
    const auto second = payload.find(kSeparator, first + 1);
    auto slice = [&](std::size_t from, std::size_t to) {
        const auto view = payload.substr(from, to == std::string_view::npos ? std::string_view::npos : to - from);
        return QString::fromUtf8(view.data(), qsizetype(view.size()));
    };
    parts.message = slice(0, first);
    parts.error = slice(first + 1, second);
    if (second != std::string_view::npos) parts.stack = slice(second + 1, std::string_view::npos);
    return parts;
}

} // namespace logging
