#include "PrivateFiles.h"

#include "AppError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace {

constexpr QFileDevice::Permissions kOwnerRights =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kPrivateFolder = kOwnerRights;
constexpr QFileDevice::Permissions kUsualFolder = kOwnerRights | QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                                  QFileDevice::ReadOther | QFileDevice::ExeOther;

// Closes the descriptor with the scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    int get() const { return m_fd; }

private:
    int m_fd;
};

QString systemReason(int error) { return qt_error_string(error); }

bool isLink(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The mode goes to mkdir itself, so no folder is ever open to others, not even for a moment.
// Links above the folder are the user's own layout and are followed.
void createMissing(const QString& folder, QFileDevice::Permissions mode) {
    if (QFileInfo(folder).isDir()) return;
    const QString parent = QFileInfo(folder).absolutePath();
    if (parent != folder) createMissing(parent, mode);
    if (QDir().mkdir(folder, mode)) return;
    const int error = errno;
    if (QFileInfo(folder).isDir()) return;  // made by someone else meanwhile
    throw AppError(QStringLiteral("Cannot create folder %1: %2").arg(folder, systemReason(error)));
}

// Opened without following a link, so the mode that changes is the one of the entry itself.
void narrowOpened(int fd, const QString& path) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throw AppError(QStringLiteral("Cannot make %1 private: %2").arg(path, systemReason(errno)));
    if ((st.st_mode & 077) == 0) return;
    if (::fchmod(fd, st.st_mode & 0700) != 0)
        throw AppError(QStringLiteral("Cannot make %1 private: %2").arg(path, systemReason(errno)));
}

void narrowFolder(const QString& path) {
    const Descriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) {
        const int error = errno;
        refuseSymbolicLink(path);
        // A folder the owner cannot read (0300) cannot be opened, but is still ours to narrow.
        struct stat st {};
        if (error == EACCES && ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode)) {
            if ((st.st_mode & 077) == 0 || ::chmod(QFile::encodeName(path).constData(), st.st_mode & 0700) == 0) return;
        }
        throw AppError(QStringLiteral("Cannot make %1 private: %2").arg(path, systemReason(error)));
    }
    narrowOpened(fd.get(), path);
}

QString absolute(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

void makeFolder(const QString& path, QFileDevice::Permissions mode) {
    const QString folder = absolute(path);
    refuseSymbolicLink(folder);
    createMissing(folder, mode);
    refuseSymbolicLink(folder);  // a link put there meanwhile
}

} // namespace

void refuseSymbolicLink(const QString& path) {
    if (isLink(path)) throw AppError(QStringLiteral("Cannot use %1: it %2").arg(path, QLatin1String(kSymbolicLinkReason)));
}

bool isRegularFile(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

void makePrivateFolder(const QString& path) {
    makeFolder(path, kPrivateFolder);
    narrowFolder(absolute(path));
}

void makeOwnFolder(const QString& path) { makeFolder(path, kUsualFolder); }

void createPrivateFile(const QString& path) {
    refuseSymbolicLink(path);
    const Descriptor fd(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600));
    if (fd.get() >= 0) {
        struct stat st {};
        if (::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode)) narrowOpened(fd.get(), path);
        return;
    }
    const int error = errno;
    refuseSymbolicLink(path);
    if (error == EISDIR) return;  // left for the caller's own open to refuse
    throw AppError(QStringLiteral("Cannot create file %1: %2").arg(path, systemReason(error)));
}

bool emptyRegularFile(const QString& path, QString* reason) {
    const Descriptor fd(::open(QFile::encodeName(path).constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    int error = 0;
    if (fd.get() < 0) error = errno;
    else if (::fstat(fd.get(), &st) != 0) error = errno;
    else if (!S_ISREG(st.st_mode)) error = EINVAL;
    else if (::ftruncate(fd.get(), 0) != 0) error = errno;
    if (error == 0) return true;
    if (reason) *reason = isLink(path) ? QLatin1String(kSymbolicLinkReason) : systemReason(error);
    return false;
}

bool removeRegularFile(const QString& path, QString* reason) {
    if (!isRegularFile(path)) {
        if (reason) *reason = isLink(path) ? QLatin1String(kSymbolicLinkReason) : QStringLiteral("not a regular file");
        return false;
    }
    if (::unlink(QFile::encodeName(path).constData()) == 0) return true;
    if (reason) *reason = systemReason(errno);
    return false;
}

void removeOwnFolder(const QString& path) {
    refuseSymbolicLink(path);
    if (!QFileInfo::exists(path)) return;
    // Qt's walk removes a link inside as a link and goes down only into real folders.
    if (!QDir(path).removeRecursively()) throw AppError(QStringLiteral("Cannot delete the folder ") + path);
}

QByteArray readRegularFile(const QString& path) {
    const Descriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        const int error = errno;
        refuseSymbolicLink(path);
        throw AppError(QStringLiteral("Cannot read %1: %2").arg(path, systemReason(error)));
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        throw AppError(QStringLiteral("Cannot read %1: not a regular file").arg(path));
    QFile file;
    if (!file.open(fd.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        throw AppError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    return file.readAll();
}

void writeNewFile(const QString& path, const QByteArray& bytes) {
    const QByteArray name = QFile::encodeName(path);
    if (isLink(path) || isRegularFile(path)) {
        if (::unlink(name.constData()) != 0)
            throw AppError(QStringLiteral("Cannot replace %1: %2").arg(path, systemReason(errno)));
    }
    // O_EXCL: a link made there meanwhile is not followed either.
    const Descriptor fd(::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (fd.get() < 0) throw AppError(QStringLiteral("Cannot write %1: %2").arg(path, systemReason(errno)));
    QFile file;
    if (!file.open(fd.get(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle) || file.write(bytes) != bytes.size() ||
        !file.flush())
        throw AppError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
}

void makeOpenFilePrivate(QFileDevice& file) {
    if (!file.setPermissions(kPrivateFileRights))
        throw AppError(QStringLiteral("Cannot make %1 private: %2").arg(file.fileName(), file.errorString()));
}

} // namespace engine
