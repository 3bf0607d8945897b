#include "CountryFlagText.h"
#include "ServerGridGeometry.h"

#include <gtest/gtest.h>

using namespace servers;

namespace {

TEST(ServerGridGeometry, ColumnsOf240AndAtLeastOne) {
    const std::vector<std::pair<int, ServerGridGeometry>> cases = {
        {720, {3, 710}}, {480, {2, 470}}, {479, {1, 230}}, {239, {1, 230}}, {0, {1, 230}},
    };
    for (const auto& [width, geometry] : cases) {
        SCOPED_TRACE(width);
        EXPECT_EQ(serverGridGeometry(width), geometry);
    }
}

TEST(CountryFlagEmoji, RegionalIndicatorPairsOfTwoLetters) {
    EXPECT_EQ(countryFlagEmoji(QString("US")), QString::fromUtf8("\U0001F1FA\U0001F1F8"));
    EXPECT_EQ(countryFlagEmoji(QString("jp")), QString::fromUtf8("\U0001F1EF\U0001F1F5")) << "either case";
    for (const auto& code : {std::optional<QString>(), std::optional<QString>(""), std::optional<QString>("USA"),
                             std::optional<QString>("U1"), std::optional<QString>(QString::fromUtf8("ÜS"))}) {
        SCOPED_TRACE(code.value_or("none").toStdString());
        EXPECT_EQ(countryFlagEmoji(code), QString());
    }
}

} // namespace
