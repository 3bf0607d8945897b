/*
 * Turns an address into a running opener and the opener's outcome into a yes or no. openUrl starts
 * it through startDetachedWatched and gives the returned descriptor to outcomeOf, which closes it
 * when done; readOutcome fetches the one report. The wait is a suspended coroutine woken by a
 * notifier or a timer, so the event loop keeps running meanwhile.
 */
#include "linux/DesktopUrlLauncher.h"

#include "linux/DetachedStart.h"
#include "linux/ProcessCgroup.h"

#include "SharedPromise.h"

#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <utility>

namespace platform::linux {

namespace {

struct CloseOnExit {
    int fd;
    ~CloseOnExit() { ::close(fd); }
};

std::optional<DetachedOutcome> readOutcome(int fd) {
    DetachedOutcome outcome;
    ssize_t got;
    while ((got = ::read(fd, &outcome, sizeof outcome)) < 0 && errno == EINTR) {}
    if (got != static_cast<ssize_t>(sizeof outcome)) return std::nullopt;
    return outcome;
}

// How the watched start ended; none while it still runs after patience (or its watcher went
// without a word).
QCoro::Task<std::optional<DetachedOutcome>> outcomeOf(int fd, std::chrono::milliseconds patience) {
    // Declared before the notifier so that it is destroyed after it: the descriptor has to stay
    // open while the notifier watches it.
    const CloseOnExit closing{fd};
    // Woken by whichever comes first: the report or the end of patience.
    engine::SharedPromise<bool> woke;
    QSocketNotifier notifier(fd, QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &notifier, [&woke] {
        // The first signal decides the result; a later one finds the promise ready and does
        // nothing.
        if (!woke.isReady()) woke.setValue(true);
    });
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &timer, [&woke] {
        if (!woke.isReady()) woke.setValue(false);
    });
    timer.start(patience);
    const bool reported = co_await woke.wait();
    if (!reported) co_return std::nullopt;
    co_return readOutcome(fd);
}

} // namespace

DesktopUrlLauncher::DesktopUrlLauncher(QString opener, QString cgroupFile, std::chrono::milliseconds patience)
    : m_opener(std::move(opener)), m_cgroupFile(std::move(cgroupFile)), m_patience(patience) {}

QCoro::Task<bool> DesktopUrlLauncher::openUrl(QUrl url) {
    // An address that does not parse would reach the desktop as an empty one.
    if (!url.isValid() || url.scheme().isEmpty()) co_return false;
    const QString program = m_opener.contains(u'/') ? m_opener : QStandardPaths::findExecutable(m_opener);
    if (program.isEmpty()) co_return false;
    const std::string launched = launchCgroupOf(cgroupOfProcess(m_cgroupFile.toStdString()));
    // An empty path means no move: the opener then starts in the cgroup it inherits.
    const std::string procs =
        ensureCgroup(launched) ? std::string(kCgroupMountPoint) + launched + "/cgroup.procs" : std::string();
    const int fd = startDetachedWatched(program.toStdString(), {url.toEncoded().toStdString()}, procs);
    if (fd < 0) co_return false;
    const std::optional<DetachedOutcome> outcome = co_await outcomeOf(fd, m_patience);
    if (!outcome) co_return true;
    // Only exit status 0 is success: exit 3, death by a signal and a failed start all give false.
    co_return outcome->kind == DetachedOutcome::ended && WIFEXITED(outcome->value) && WEXITSTATUS(outcome->value) == 0;
}

} // namespace platform::linux
