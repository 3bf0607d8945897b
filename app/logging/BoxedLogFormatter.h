#pragma once

#include <spdlog/formatter.h>

#include <chrono>

namespace logging {

// The file logger's layout: a box 120 characters wide with the record's local time of day and
// the time since the logger started, the error and its first stack frames (8 for errors, 2
// otherwise), and the message after its level's symbol. Lines end in CR LF; the record in LF.
class BoxedLogFormatter final : public spdlog::formatter {
public:
    explicit BoxedLogFormatter(std::chrono::system_clock::time_point start);
    void format(const spdlog::details::log_msg& msg, spdlog::memory_buf_t& dest) override;
    std::unique_ptr<spdlog::formatter> clone() const override;

    static constexpr int kLineLength = 120;

private:
    std::chrono::system_clock::time_point m_start;
};

} // namespace logging
