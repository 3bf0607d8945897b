/*
 * Reads and writes whole files with POSIX calls. A write fills a temporary file beside the target
 * and renames it only once the content, the mode and the close have all succeeded. An interrupted
 * read or write is repeated, and another error becomes an exception carrying errno.
 */
#include "AtomicFile.h"

#include "FileDescriptor.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <system_error>
#include <vector>

namespace devcore {
namespace {


// Reads errno, so no call that may change it can come between the failure and this one.
[[noreturn]] void fail(const std::string& what, const std::string& path) {
    throw std::system_error(errno, std::generic_category(), what + " " + path);
}

} // namespace

void AtomicFile::write(const std::string& path, const std::string& content) {
    std::vector<char> temporary(path.begin(), path.end());
    const std::string suffix = ".tmp-XXXXXX";
    temporary.insert(temporary.end(), suffix.begin(), suffix.end());
    temporary.push_back('\0');
    FileDescriptor fd(::mkstemp(temporary.data()));
    if (fd.get() < 0) fail("create", path);
    const std::string temporaryPath(temporary.data());

    std::size_t written = 0;
    while (written < content.size()) {
        const ssize_t n = ::write(fd.get(), content.data() + written, content.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::unlink(temporaryPath.c_str());
            errno = error;
            fail("write", path);
        }
        // A write may take only part of the data; the loop continues from there.
        written += static_cast<std::size_t>(n);
    }
    // mkstemp gives the file mode 0600, hence the change to 0644. Releasing the descriptor keeps
    // its owner from closing it a second time.
    if (::fchmod(fd.get(), 0644) != 0 || ::close(fd.release()) != 0 ||
        ::rename(temporaryPath.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporaryPath.c_str());
        errno = error;
        fail("write", path);
    }
}

std::string AtomicFile::read(const std::string& path) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) fail("open", path);
    std::string content;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail("read", path);
        if (n == 0) return content;
        content.append(buffer, static_cast<std::size_t>(n));
    }
}

} // namespace devcore
