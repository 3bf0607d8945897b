#include "FileLogOutput.h"

#include "AppError.h"
#include "LogFileNames.h"
#include "PrivateFiles.h"

#include <QDir>

#include <cstdio>

namespace logging {

FileLogOutput::FileLogOutput(QString folder, DateSource today)
    : m_folder(std::move(folder)), m_path(QDir(m_folder).filePath(QString::fromLatin1(kLatestLogFileName))),
      m_today(std::move(today)) {
    open();
}

FileLogOutput::~FileLogOutput() { close(); }

void FileLogOutput::open() {
    engine::createPrivateFile(m_path);
    m_file.setFileName(m_path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw engine::AppError(QStringLiteral("Cannot open log file %1: %2").arg(m_path, m_file.errorString()));
}

void FileLogOutput::sink_it_(const spdlog::details::log_msg& msg) {
    if (m_closed) return;
    spdlog::memory_buf_t formatted;
    formatter_->format(msg, formatted);
    m_buffer.emplace_back(formatted.data(), qsizetype(formatted.size()));
    if (msg.level >= spdlog::level::err || m_buffer.size() >= kBufferLimit) writeBuffered();
}

void FileLogOutput::flush_() { writeBuffered(); }

void FileLogOutput::writeBuffered() {
    if (!m_file.isOpen()) {
        m_buffer.clear();
        return;
    }
    for (const QByteArray& record : m_buffer) m_file.write(record);
    m_buffer.clear();
    m_file.flush();
    // A burst between two size checks must not grow the file without bound either.
    if (m_file.size() > kRotateAboveBytes) rotate();
}

std::size_t FileLogOutput::bufferedCount() {
    std::lock_guard lock(mutex_);
    return m_buffer.size();
}

void FileLogOutput::rotateIfNeeded() {
    std::lock_guard lock(mutex_);
    if (m_closed) return;
    writeBuffered();
}

void FileLogOutput::rotate() {
    m_file.close();
    const QString target = rotatedLogFilePath(m_folder, m_today());
    if (!QFile::rename(m_path, target))
        std::fprintf(stderr, "Log rotation to %s failed\n", qUtf8Printable(target));
    try {
        open();
    } catch (const engine::AppError& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
}

void FileLogOutput::close() {
    std::lock_guard lock(mutex_);
    if (m_closed) return;
    writeBuffered();
    m_file.close();
    m_closed = true;
}

} // namespace logging
