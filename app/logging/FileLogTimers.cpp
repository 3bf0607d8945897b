#include "FileLogTimers.h"

#include "FileLogOutput.h"

namespace logging {

FileLogTimers::FileLogTimers(std::shared_ptr<FileLogOutput> output) : m_output(std::move(output)) {
    m_flush.setInterval(2000);
    m_sizeCheck.setInterval(60000);
    connect(&m_flush, &QTimer::timeout, this, [this] { m_output->flush(); });
    connect(&m_sizeCheck, &QTimer::timeout, this, [this] { m_output->rotateIfNeeded(); });
    m_flush.start();
    m_sizeCheck.start();
}

} // namespace logging
