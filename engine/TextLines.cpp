#include "TextLines.h"

#include "AppError.h"

#include <limits>

namespace engine {

TextLines::TextLines(std::initializer_list<std::string_view> lines) {
    qsizetype bytes = 0;
    for (std::string_view line : lines) bytes += static_cast<qsizetype>(line.size());
    reserve(static_cast<qsizetype>(lines.size()), bytes);
    for (std::string_view line : lines) append(line);
}

namespace {

// The length before a line: seven bits a byte, the low ones first, the high bit set on all but
// the last.
void appendLength(QByteArray& bytes, std::size_t length) {
    while (length >= 0x80) {
        bytes.append(static_cast<char>((length & 0x7f) | 0x80));
        length >>= 7;
    }
    bytes.append(static_cast<char>(length));
}

std::size_t readLength(const unsigned char*& at) {
    std::size_t length = 0;
    for (int shift = 0;; shift += 7) {
        const unsigned char byte = *at++;
        length |= static_cast<std::size_t>(byte & 0x7f) << shift;
        if (!(byte & 0x80)) return length;
    }
}

} // namespace

std::string_view TextLines::utf8At(qsizetype i) const {
    Q_ASSERT(i >= 0 && i < size());
    const auto* at = reinterpret_cast<const unsigned char*>(m_bytes.constData()) + m_starts.at(i / kLinesPerStart);
    for (qsizetype skip = i % kLinesPerStart; skip > 0; --skip) at += readLength(at);
    const std::size_t length = readLength(at);
    return {reinterpret_cast<const char*>(at), length};
}

QString TextLines::at(qsizetype i) const {
    const std::string_view line = utf8At(i);
    return QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
}

void TextLines::reserve(qsizetype lines, qsizetype bytes) {
    m_starts.reserve(lines / kLinesPerStart + 1);
    // One length byte a line, as short lines have.
    m_bytes.reserve(bytes + lines);
}

void TextLines::append(std::string_view line) {
    // Its text, the length's bytes and every byte before.
    const std::size_t end = static_cast<std::size_t>(m_bytes.size()) + line.size() + 5;
    if (end > std::numeric_limits<std::uint32_t>::max())
        throw AppError(QStringLiteral("A list of text lines cannot hold more than 4 GiB"));
    if (m_size % kLinesPerStart == 0) m_starts.append(static_cast<std::uint32_t>(m_bytes.size()));
    appendLength(m_bytes, line.size());
    m_bytes.append(line.data(), static_cast<qsizetype>(line.size()));
    ++m_size;
}

bool TextLines::operator==(const TextLines& other) const {
    // The bytes hold each line's length, so equal bytes mean the same lines.
    return m_size == other.m_size &&
           (m_bytes.constData() == other.m_bytes.constData() || m_bytes == other.m_bytes);
}

} // namespace engine
