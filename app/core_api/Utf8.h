#pragma once

#include <QString>

#include <string_view>

namespace core_api {

// Text fields refuse to parse when they hold invalid UTF-8, so text from outside (pasted links,
// file contents, replies) is checked before it goes into a message; otherwise a stored row
// would become unreadable later.
bool isValidUtf8(std::string_view bytes);

// Throws engine::AppError ("invalid-data") naming `what` when `bytes` is not valid UTF-8.
void requireValidUtf8(std::string_view bytes, const QString& what);

} // namespace core_api
