/*
 * Starts a program through a double fork and learns over a pipe what became of it. startChild
 * forks a child, which runChild takes through the cgroup move, the new session and the second
 * fork, and reaps it. Unwatched, the grandchild becomes the program itself. Watched, it forks once
 * more, waits for the program and writes the outcome.
 */
#include "linux/DetachedStart.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace platform::linux {
namespace {

struct Descriptor {
    int fd = -1;
    ~Descriptor() { reset(); }
    void reset() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

void report(int fd, int kind, int value) {
    const DetachedOutcome outcome{kind, value};
    (void)!::write(fd, &outcome, sizeof outcome);
}

// Runs the program in this process; never returns.
[[noreturn]] void execProgram(const char* program, char* const* argv, int reportFd, bool watched) {
    // The signal mask and ignored signals survive an exec, so without this reset the program would
    // inherit the caller's.
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    ::execv(program, argv);
    const int error = errno;
    if (watched) report(reportFd, DetachedOutcome::notStarted, error);
    else (void)!::write(reportFd, &error, sizeof error);
    ::_exit(127);
}

// Between fork and exec only async-signal-safe calls: the program runs threads. Watched, the
// grandchild waits for the program and reports how it ended.
[[noreturn]] void runChild(const char* program, char* const* argv, const char* procsFile, int reportFd, bool watched) {
    // "0" names the writing process itself. Moving before the forks below lets the later processes
    // inherit the cgroup.
    if (procsFile) {
        const int procs = ::open(procsFile, O_WRONLY | O_CLOEXEC);
        if (procs >= 0) {
            (void)!::write(procs, "0", 1);
            ::close(procs);
        }
    }
    ::setsid();
    const pid_t grandchild = ::fork();
    if (grandchild < 0) {
        const int error = errno;
        if (watched) report(reportFd, DetachedOutcome::notStarted, error);
        else (void)!::write(reportFd, &error, sizeof error);
        ::_exit(1);
    }
    // Exiting here ends the caller's waitpid and orphans the grandchild, so the caller never has
    // to reap it.
    if (grandchild > 0) ::_exit(0);
    if (!watched) execProgram(program, argv, reportFd, false);
    const pid_t opener = ::fork();
    if (opener < 0) {
        report(reportFd, DetachedOutcome::notStarted, errno);
        ::_exit(1);
    }
    if (opener == 0) execProgram(program, argv, reportFd, true);
    int status = 0;
    while (::waitpid(opener, &status, 0) < 0 && errno == EINTR) {}
    // After a failed exec the program's own report is already in the pipe.
    report(reportFd, DetachedOutcome::ended, status);
    ::_exit(0);
}

// Forks the first child and reaps it; the report pipe's read end is returned open.
int startChild(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& cgroupProcsFile, bool watched, Descriptor& readEnd) {
    // Built before the fork because allocation is not async-signal-safe. argv points into words,
    // which must stay unchanged until the exec.
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
    readEnd.fd = fds[0];
    Descriptor writeEnd{fds[1]};
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0)
        runChild(program.c_str(), argv.data(), cgroupProcsFile.empty() ? nullptr : cgroupProcsFile.c_str(),
                 writeEnd.fd, watched);
    // The parent's own copy would keep the pipe open, and the read in startDetached would never
    // see its end.
    writeEnd.reset();
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    return 0;
}

} // namespace

bool startDetached(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& cgroupProcsFile) {
    Descriptor readEnd;
    if (startChild(program, arguments, cgroupProcsFile, false, readEnd) != 0) return false;
    // The pipe closes on a successful exec; otherwise it carries the reason.
    int error = 0;
    ssize_t got;
    while ((got = ::read(readEnd.fd, &error, sizeof error)) < 0 && errno == EINTR) {}
    // A missing program delivers one whole int, ENOENT, which becomes the caller's errno.
    if (got == static_cast<ssize_t>(sizeof error)) {
        errno = error;
        return false;
    }
    return true;
}

// A failed exec still returns a descriptor and shows up later as notStarted; -1 covers only the
// pipe, the first fork and fcntl.
int startDetachedWatched(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& cgroupProcsFile) {
    Descriptor readEnd;
    if (startChild(program, arguments, cgroupProcsFile, true, readEnd) != 0) return -1;
    if (::fcntl(readEnd.fd, F_SETFL, O_NONBLOCK) != 0) return -1;
    // Leaves -1 behind so that readEnd's destructor does not close what the caller now owns.
    return std::exchange(readEnd.fd, -1);
}

} // namespace platform::linux
