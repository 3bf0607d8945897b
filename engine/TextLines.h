#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace engine {

// A list of many short texts in two blocks: their UTF-8 bytes end to end, and where each one
// ends. Millions of lines cost their bytes and four more each, not a string apiece. Copies share
// both blocks until one is changed. At most 4 GiB of text.
class TextLines {
public:
    TextLines() = default;
    TextLines(std::initializer_list<std::string_view> lines);

    qsizetype size() const { return m_ends.size(); }
    bool isEmpty() const { return m_ends.isEmpty(); }
    // Bytes that are not UTF-8 read as replacement characters.
    QString at(qsizetype i) const;
    std::string_view utf8At(qsizetype i) const;

    void reserve(qsizetype lines, qsizetype bytes);
    // Throws AppError once the text would pass 4 GiB.
    void append(std::string_view line);

    bool operator==(const TextLines& other) const;

private:
    QByteArray m_bytes;
    QList<std::uint32_t> m_ends;
};

} // namespace engine
