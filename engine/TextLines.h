#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace engine {

// A list of many short texts in two blocks: their UTF-8 bytes end to end, each after its length
// (one byte below 128 bytes), and where every 64th one starts. Millions of lines cost their bytes
// and about one more each, not a string apiece; a line is found from the start before it, at
// most 63 lengths on. Copies share both blocks until one is changed. At most 4 GiB of text.
class TextLines {
public:
    TextLines() = default;
    TextLines(std::initializer_list<std::string_view> lines);

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    // Bytes that are not UTF-8 read as replacement characters.
    QString at(qsizetype i) const;
    std::string_view utf8At(qsizetype i) const;

    void reserve(qsizetype lines, qsizetype bytes);
    // Throws AppError once the text would pass 4 GiB.
    void append(std::string_view line);

    bool operator==(const TextLines& other) const;

private:
    static constexpr qsizetype kLinesPerStart = 64;

    QByteArray m_bytes;
    QList<std::uint32_t> m_starts;  // where lines 0, 64, 128 ... start in m_bytes
    qsizetype m_size = 0;
};

} // namespace engine
