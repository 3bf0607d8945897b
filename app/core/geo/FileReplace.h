#pragma once

#include <QString>

namespace core {

// Moves from onto to in one step, replacing what is there, so readers see the old file or the
// new one, never a half-written one. Throws engine::AppError with the system's reason.
void replaceFile(const QString& from, const QString& to);

// Removes the file when it exists; a failure is logged, not thrown (used on clean-up paths).
void removeFileQuietly(const QString& path);

} // namespace core
