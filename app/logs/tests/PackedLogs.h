#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <string>

namespace logs::testing {

struct PackedEntry {
    QByteArray bytes;
    int method = -1;  // the zip compression method
    bool operator==(const PackedEntry&) const = default;
};

// The entries of an archive given as the record carries it, read back with libzip.
std::map<QString, PackedEntry> decodePacked(const QString& packed);

void writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

// How often part occurs in text, as in a captured log.
int countOf(const std::string& text, const std::string& part);

} // namespace logs::testing
