/*
 * Wraps std::filesystem's error_code overloads, so a failed move becomes an AppError and a failed
 * removal a log line.
 */
#include "FileReplace.h"

#include "AppError.h"
#include "Log.h"

#include <filesystem>
#include <system_error>

namespace core {

namespace {
// Going through UTF-16 keeps non-ASCII names intact on Windows, where narrow strings depend on the
// code page.
std::filesystem::path fsPath(const QString& path) { return std::filesystem::path(path.toStdU16String()); }
} // namespace

void replaceFile(const QString& from, const QString& to) {
    std::error_code error;
    std::filesystem::rename(fsPath(from), fsPath(to), error);
    if (error) {
        throw engine::AppError(QStringLiteral("cannot move %1 to %2: %3")
                                   .arg(from, to, QString::fromStdString(error.message())));
    }
}

void removeFileQuietly(const QString& path) {
    std::error_code error;
    // A missing file sets no error, so nothing is logged for it.
    std::filesystem::remove(fsPath(path), error);
    if (error) {
        engine::logError(QStringLiteral("cannot remove %1: %2").arg(path, QString::fromStdString(error.message())));
    }
}

} // namespace core
