#include "PrivateFiles.h"

#include "AppError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace engine {
namespace {

constexpr QFileDevice::Permissions kOwnerRights =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kOthersRights = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                   QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                   QFileDevice::WriteOther | QFileDevice::ExeOther;
constexpr QFileDevice::Permissions kPrivateFolder = kOwnerRights;

// The mode goes to mkdir itself, so no folder is ever open to others, not even for a moment.
void createMissing(const QString& folder) {
    if (QFileInfo(folder).isDir()) return;
    const QString parent = QFileInfo(folder).absolutePath();
    if (parent != folder) createMissing(parent);
    if (QDir().mkdir(folder, kPrivateFolder)) return;
    const int error = errno;
    if (QFileInfo(folder).isDir()) return;  // made by someone else meanwhile
    throw AppError(QStringLiteral("Cannot create folder %1: %2").arg(folder, qt_error_string(error)));
}

void narrow(const QString& path) {
    const QFileDevice::Permissions rights = QFileInfo(path).permissions();
    if (!(rights & kOthersRights)) return;
    QFile entry(path);
    if (!entry.setPermissions(rights & kOwnerRights))
        throw AppError(QStringLiteral("Cannot make %1 private: %2").arg(path, entry.errorString()));
}

} // namespace

void makePrivateFolder(const QString& path) {
    const QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    createMissing(folder);
    narrow(folder);
}

void createPrivateFile(const QString& path) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kPrivateFileRights)) return;
    const QFileInfo existing(path);
    if (!existing.exists())
        throw AppError(QStringLiteral("Cannot create file %1: %2").arg(path, file.errorString()));
    if (existing.isFile()) narrow(path);
}

void makeOpenFilePrivate(QFileDevice& file) {
    if (!file.setPermissions(kPrivateFileRights))
        throw AppError(QStringLiteral("Cannot make %1 private: %2").arg(file.fileName(), file.errorString()));
}

} // namespace engine
