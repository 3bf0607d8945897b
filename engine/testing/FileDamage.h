#pragma once

#include <QString>

#include <cstdint>

namespace engine::testing {

// Overwrites length bytes of the file at offset with noise drawn from seed, as a failing disk or
// a stray write would: the same bytes on every run. Fails the test when the file cannot be written.
void overwriteWithNoise(const QString& path, qint64 offset, qint64 length, std::uint32_t seed = 50);

// The file's bytes, to show that something left it as it was.
QByteArray fileBytes(const QString& path);

} // namespace engine::testing
