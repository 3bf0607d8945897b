#include "linux/DetachedStart.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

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

// Between fork and exec only async-signal-safe calls: the program runs threads.
[[noreturn]] void runChild(const char* program, char* const* argv, const char* procsFile, int reportFd) {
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
        (void)!::write(reportFd, &error, sizeof error);
        ::_exit(1);
    }
    if (grandchild > 0) ::_exit(0);
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    ::execv(program, argv);
    const int error = errno;
    (void)!::write(reportFd, &error, sizeof error);
    ::_exit(127);
}

} // namespace

bool startDetached(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& cgroupProcsFile) {
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    Descriptor readEnd{fds[0]};
    Descriptor writeEnd{fds[1]};
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0)
        runChild(program.c_str(), argv.data(), cgroupProcsFile.empty() ? nullptr : cgroupProcsFile.c_str(), writeEnd.fd);
    writeEnd.reset();
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    // The pipe closes on a successful exec; otherwise it carries the reason.
    int error = 0;
    ssize_t got;
    while ((got = ::read(readEnd.fd, &error, sizeof error)) < 0 && errno == EINTR) {}
    if (got == static_cast<ssize_t>(sizeof error)) {
        errno = error;
        return false;
    }
    return true;
}

} // namespace platform::linux
