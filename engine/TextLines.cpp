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

std::string_view TextLines::utf8At(qsizetype i) const {
    Q_ASSERT(i >= 0 && i < size());
    const std::uint32_t begin = i == 0 ? 0 : m_ends.at(i - 1);
    return {m_bytes.constData() + begin, m_ends.at(i) - begin};
}

QString TextLines::at(qsizetype i) const {
    const std::string_view line = utf8At(i);
    return QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
}

void TextLines::reserve(qsizetype lines, qsizetype bytes) {
    m_ends.reserve(lines);
    m_bytes.reserve(bytes);
}

void TextLines::append(std::string_view line) {
    const std::size_t end = static_cast<std::size_t>(m_bytes.size()) + line.size();
    if (end > std::numeric_limits<std::uint32_t>::max())
        throw AppError(QStringLiteral("A list of text lines cannot hold more than 4 GiB"));
    m_bytes.append(line.data(), static_cast<qsizetype>(line.size()));
    m_ends.append(static_cast<std::uint32_t>(end));
}

bool TextLines::operator==(const TextLines& other) const {
    // Equal ends mean equal sizes, so shared bytes need no comparing.
    return m_ends == other.m_ends &&
           (m_bytes.constData() == other.m_bytes.constData() || m_bytes == other.m_bytes);
}

} // namespace engine
