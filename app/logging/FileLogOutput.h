#pragma once

#include <QFile>
#include <QString>

#include <spdlog/sinks/base_sink.h>

#include <functional>
#include <mutex>
#include <vector>

namespace logging {

// The file logger's output: appends to "latest.txt" (0600) in its folder, buffers records and
// writes them out when asked (every 2 seconds), at 2000 waiting records, or at once for errors,
// and moves the current file to its day's name once a write or the size check finds it past
// 1 MiB.
class FileLogOutput final : public spdlog::sinks::base_sink<std::mutex> {
public:
    using DateSource = std::function<QDate()>;

    // Opens the current file; throws AppError when it cannot be opened.
    FileLogOutput(QString folder, DateSource today);
    ~FileLogOutput() override;

    // The size check: rotates when the current file is larger than kRotateAboveBytes.
    void rotateIfNeeded();
    // Writes what is buffered and closes the file; later records are dropped.
    void close();

    QString currentFilePath() const { return m_path; }
    std::size_t bufferedCount();

    static constexpr qint64 kRotateAboveBytes = 1024 * 1024;
    static constexpr std::size_t kBufferLimit = 2000;

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override;
    void flush_() override;

private:
    void open();
    // Under the lock; rotates when the file has grown past the limit.
    void writeBuffered();
    void rotate();

    QString m_folder;
    QString m_path;
    DateSource m_today;
    QFile m_file;
    std::vector<QByteArray> m_buffer;
    bool m_closed = false;
};

} // namespace logging
