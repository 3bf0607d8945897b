#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <gtest/gtest.h>

#include <ostream>

// Qt's texts print as text in failure messages: gtest takes QString for a container of QChar and
// prints every character as "2-byte object <..>", and a QMap as its values alone.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QByteArray& bytes, std::ostream* out) { *out << ::testing::PrintToString(bytes.toStdString()); }

template <typename Key, typename Value>
void PrintTo(const QMap<Key, Value>& map, std::ostream* out) {
    *out << '{';
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        *out << (it == map.cbegin() ? " " : ", ") << ::testing::PrintToString(it.key()) << ": "
             << ::testing::PrintToString(it.value());
    *out << " }";
}
