/*
 * Checks that lines appended to TextLines come back by index, both as decoded text through at and
 * as the original bytes through utf8At. The two views are tested apart because malformed bytes
 * decode to replacement characters while the stored bytes must not change. Equality, copies and
 * moves are checked on the same terms: line boundaries count, and a copy is independent.
 */
#include "TextLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::TextLines;

namespace {

// Reads through at() up to size(), so one comparison covers count, order and decoding.
QStringList textsOf(const TextLines& lines) {
    QStringList texts;
    for (qsizetype i = 0; i < lines.size(); ++i) texts << lines.at(i);
    return texts;
}

TEST(TextLines, ReadsBackEachLineInOrderWhateverItsLength) {
    // The explicit length keeps the bytes after the NUL; the literal alone would give just "a".
    const std::string nul("a\0b", 3);
    TextLines lines;
    EXPECT_TRUE(lines.isEmpty());
    lines.reserve(2, 4);
    EXPECT_TRUE(lines.isEmpty()) << "reserving adds no line";
    // Empty lines stand first, in the middle and last, where a line without bytes could be lost or
    // merged with its neighbour.
    for (std::string_view line : {std::string_view(""), std::string_view("vmess://x"), std::string_view(""),
                                  std::string_view("节点 🇯🇵"), std::string_view(nul), std::string_view("")})
        lines.append(line);
    ASSERT_EQ(lines.size(), 6);
    EXPECT_FALSE(lines.isEmpty());
    EXPECT_EQ(textsOf(lines), (QStringList{QString(), QStringLiteral("vmess://x"), QString(), QStringLiteral("节点 🇯🇵"),
                                           QString::fromUtf8(nul.data(), 3), QString()}));
    EXPECT_EQ(lines.utf8At(4), nul);
}

// Lengths on both sides of each size step of the stored length, over more lines than one start
// covers, read from the last back.
TEST(TextLines, ManyLinesOfEveryLengthStepReadBackInAnyOrder) {
    // 127 and 16383 are the largest values that fit in 7 and 14 bits; 128 and 16384 need one more.
    const std::vector<std::size_t> lengths = {0, 1, 127, 128, 129, 16383, 16384, 70000};
    std::vector<std::string> written;
    TextLines lines;
    for (std::size_t i = 0; i < 300; ++i)
        written.push_back(std::string(lengths[i % lengths.size()], static_cast<char>('a' + i % 26)));
    for (const std::string& line : written) lines.append(line);
    ASSERT_EQ(lines.size(), 300);
    for (qsizetype i = lines.size() - 1; i >= 0; --i)
        ASSERT_EQ(lines.utf8At(i), written[static_cast<std::size_t>(i)]) << "line " << i;
}

TEST(TextLines, BytesThatAreNotUtf8ReadAsReplacementCharactersAndKeepTheirNeighbours) {
    struct Case { const char* name; std::string bytes; };
    // A lax decoder would accept some of these: c0 af would give a slash and ed a0 80 the lone
    // surrogate U+D800.
    const std::vector<Case> cases = {{"stray continuation byte", "\x80"},
                                     {"cut multibyte sequence", "\xe8\x8a"},
                                     {"overlong slash", "\xc0\xaf"},
                                     {"surrogate half", "\xed\xa0\x80"},
                                     {"byte never in UTF-8", "x\xffy"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cut sequence lacks its third byte; the line after it shows that decoding stops at
        // the line's end.
        const TextLines lines{"before", c.bytes, "after"};
        EXPECT_EQ(lines.at(0), QStringLiteral("before"));
        EXPECT_TRUE(lines.at(1).contains(QChar::ReplacementCharacter)) << lines.at(1).toStdString();
        EXPECT_EQ(lines.at(2), QStringLiteral("after"));
        EXPECT_EQ(lines.utf8At(1), c.bytes) << "the bytes stay as they came";
    }
}

TEST(TextLines, EqualMeansTheSameLinesNotOnlyTheSameBytes) {
    EXPECT_EQ((TextLines{"ab", "c"}), (TextLines{"ab", "c"}));
    // Both sides hold the bytes "abc", split as 2 + 1 and as 1 + 2.
    EXPECT_NE((TextLines{"ab", "c"}), (TextLines{"a", "bc"}));
    // An empty line adds no bytes, so only the line count differs.
    EXPECT_NE((TextLines{"ab"}), (TextLines{"ab", ""}));
    EXPECT_EQ(TextLines{}, TextLines{});
}

TEST(TextLines, ACopyChangesApartFromItsOriginal) {
    const TextLines original{"one", "two"};
    TextLines copy = original;
    EXPECT_EQ(copy, original);
    copy.append("three");
    EXPECT_EQ(textsOf(original), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    EXPECT_EQ(textsOf(copy), (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}));
    const TextLines moved = std::move(copy);
    EXPECT_EQ(moved.size(), 3);
}

} // namespace
