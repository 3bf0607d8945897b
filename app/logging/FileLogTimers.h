#pragma once

#include <QObject>
#include <QTimer>

#include <memory>

namespace logging {

class FileLogOutput;

// Drives the file output on the UI loop: writes buffered records every 2 seconds and checks
// the file's size every 60 seconds.
class FileLogTimers final : public QObject {
public:
    explicit FileLogTimers(std::shared_ptr<FileLogOutput> output);

private:
    std::shared_ptr<FileLogOutput> m_output;
    QTimer m_flush;
    QTimer m_sizeCheck;
};

} // namespace logging
