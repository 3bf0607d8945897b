#include "SelectorTagText.h"

#include <gtest/gtest.h>

namespace core {
namespace {

struct TagTextCase {
    const char* name;
    std::string tag;
    std::optional<settings::Language> language;
    QString expected;
    friend void PrintTo(const TagTextCase& value, std::ostream* out) { *out << value.name; }
};

class SelectorTagDisplayText : public ::testing::TestWithParam<TagTextCase> {};

TEST_P(SelectorTagDisplayText, NamesOnlyTheProxySelectorInTheLanguage) {
    x::SelectorConfig selector;
    selector.set_tag(GetParam().tag);
    EXPECT_EQ(selectorTagDisplayText(selector, GetParam().language), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    All, SelectorTagDisplayText,
    ::testing::Values(TagTextCase{"proxy_english", "代理", settings::Language::en, QStringLiteral("Proxy")},
                      TagTextCase{"proxy_chinese", "代理", settings::Language::zh, QStringLiteral("代理")},
                      TagTextCase{"proxy_without_language", "代理", std::nullopt, QStringLiteral("代理")},
                      TagTextCase{"other_english", "香港", settings::Language::en, QStringLiteral("香港")},
                      TagTextCase{"other_chinese", "Proxy", settings::Language::zh, QStringLiteral("Proxy")},
                      TagTextCase{"empty_tag", "", settings::Language::en, QString()}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace core
