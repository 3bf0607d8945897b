#pragma once

#include <QString>

namespace core {

// Throws engine::AppError("checksum mismatch") unless the file's SHA-256 is expectedHex.
void verifySha256(const QString& file, const QString& expectedHex);

// Unpacks the driver libraries of the release archive (wintun/bin/<arch>/wintun.dll for the
// four architectures it ships) into destination, each through a temporary name. Nothing else
// of the archive is written. An entry with an absolute path or a ".." part refuses the whole
// archive before anything is written; so does an archive without the library for
// architecture.
void extractWintunLibraries(const QString& zipFile, const QString& destination, const QString& architecture);

} // namespace core
