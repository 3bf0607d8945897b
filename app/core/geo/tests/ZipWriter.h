#pragma once

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

namespace core::testing {

// Writes a zip archive with the given entries (names taken as they are, unsafe ones too).
void writeZip(const QString& path, const std::vector<std::pair<QString, QByteArray>>& entries);

QByteArray fileBytes(const QString& path);
void writeFile(const QString& path, const QByteArray& bytes);

} // namespace core::testing
