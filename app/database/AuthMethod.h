#pragma once

#include <QString>

#include <cstdint>

namespace db {

// How an SSH server is signed in to; stored as its index.
enum class AuthMethod { password = 0, sshKey = 1 };

std::int64_t authMethodIndex(AuthMethod method);
// Throws engine::AppError for an index outside the values.
AuthMethod authMethodFromIndex(std::int64_t index);
QString authMethodName(AuthMethod method);

} // namespace db
