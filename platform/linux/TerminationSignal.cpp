/*
 * Carries SIGTERM from the signal handler to the Qt event loop through a pipe. The handler writes
 * to the descriptor in g_signalPipe, the notifier wakes on the read end, and drain() empties the
 * pipe and emits received(). The same global is the claim that keeps a second object out: it is
 * taken before the handler is installed and given up after the old one is back.
 */
#include "linux/TerminationSignal.h"

#include "AppError.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace platform::linux {
namespace {

// A signal handler cannot reach an object: the pipe's write end is the one thing it needs.
std::atomic<int> g_signalPipe{-1};

void onTerminate(int) {
    // The handler can interrupt code that is about to read errno, so write() must not leave its
    // own value there.
    const int saved = errno;
    const int fd = g_signalPipe.load();
    if (fd >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = saved;
}

engine::AppError systemError(const char* what) {
    return engine::AppError(QString::fromLatin1(what) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

TerminationSignal::TerminationSignal(QObject* parent) : QObject(parent) {
    int fds[2];
    // Non-blocking on both ends: a full pipe cannot hold up the handler, and the read loop in
    // drain() ends once the pipe is empty.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) throw systemError("pipe2");
    m_readFd = fds[0];
    m_writeFd = fds[1];
    int expected = -1;
    if (!g_signalPipe.compare_exchange_strong(expected, m_writeFd)) {
        ::close(m_readFd);
        ::close(m_writeFd);
        throw engine::AppError(QStringLiteral("SIGTERM is already watched"));
    }
    struct sigaction action {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (::sigaction(SIGTERM, &action, &m_previous) != 0) {
        // Built first, because the close() calls may change errno.
        const engine::AppError error = systemError("sigaction");
        g_signalPipe.store(-1);
        ::close(m_readFd);
        ::close(m_writeFd);
        throw error;
    }
    m_notifier = std::make_unique<QSocketNotifier>(m_readFd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { drain(); });
}

TerminationSignal::~TerminationSignal() {
    ::sigaction(SIGTERM, &m_previous, nullptr);
    g_signalPipe.store(-1);
    // The notifier goes before the descriptor it watches is closed.
    m_notifier.reset();
    ::close(m_readFd);
    ::close(m_writeFd);
}

void TerminationSignal::drain() {
    char buffer[16];
    bool any = false;
    while (::read(m_readFd, buffer, sizeof buffer) > 0) any = true;
    // Signals that arrive before the loop gets here merge: three waiting bytes give one
    // received().
    if (any) emit received();
}

} // namespace platform::linux
