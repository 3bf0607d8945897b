#include "PageFactory.h"

#include "AppLocalizations.h"
#include "Page.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace shell {
namespace {

class MarkedPage final : public ui::Page {
public:
    MarkedPage() { setObjectName(QStringLiteral("marked")); }
    void retranslate(const settings::AppLocalizations&) override {}
};

const settings::AppLocalizations kTexts{settings::Language::en};

QString titleOf(const ui::Page& page) {
    const auto* title = page.findChild<QLabel*>(QStringLiteral("branchTitle"));
    return title ? title->text() : QString();
}

// A module's branch gives its own pages; locations it has none for, and branches without a
// module, keep the titled placeholder.
TEST(PageFactory, BranchPagesWinAndEverythingElseShowsItsPlaceholder) {
    PageFactory pages;
    pages.setBranch(NaviDestination::log, [](const RouteMatch& match, RouteTableKind, const settings::AppLocalizations&) {
        return match.location == QStringLiteral("/log") ? std::make_unique<MarkedPage>() : nullptr;
    });
    const int log = static_cast<int>(NaviDestination::log);
    const int server = static_cast<int>(NaviDestination::server);

    EXPECT_EQ(pages({log, QStringLiteral("/log"), false}, RouteTableKind::wide, kTexts)->objectName(),
              QStringLiteral("marked"));
    const auto other = pages({log, QStringLiteral("/log/other"), false}, RouteTableKind::wide, kTexts);
    EXPECT_EQ(other->objectName(), QStringLiteral("page_%1").arg(log));
    const auto unset = pages({server, QStringLiteral("/server"), false}, RouteTableKind::wide, kTexts);
    EXPECT_EQ(titleOf(*unset), QStringLiteral("Server"));
}

TEST(PageFactory, TheSettingsPagesKeepTheirTitleAndBackAction) {
    PageFactory pages;
    pages.setBranch(NaviDestination::settings, settingsPages());
    const int settingsBranch = static_cast<int>(NaviDestination::settings);
    const auto covering = pages({settingsBranch, QStringLiteral("/setting/general"), true}, RouteTableKind::narrow, kTexts);
    EXPECT_NE(covering->findChild<QWidget*>(QStringLiteral("backButton")), nullptr);
    EXPECT_EQ(titleOf(*covering), titleOf(*pages({settingsBranch, QStringLiteral("/setting"), false},
                                                 RouteTableKind::narrow, kTexts)));
}

} // namespace
} // namespace shell
