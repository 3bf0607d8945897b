#include "BranchPlaceholderPage.h"

#include "HomeLayout.h"
#include "MakeChild.h"
#include "PageTitleBar.h"

#include <QVBoxLayout>

namespace shell {

BranchPlaceholderPage::BranchPlaceholderPage(int branch, bool showAppBar, const settings::AppLocalizations& texts,
                                             QWidget* parent)
    : Page(parent), m_branch(branch) {
    setObjectName(QStringLiteral("page_%1").arg(branch));
    // A page that covers the window must hide what lies under it.
    setAutoFillBackground(true);
    auto column = std::make_unique<QVBoxLayout>();
    column->setContentsMargins(24, 20, 24, 20);
    m_titleBar = ui::makeChild<ui::PageTitleBar>(this, showAppBar);
    connect(m_titleBar, &ui::PageTitleBar::backRequested, this, &Page::backRequested);
    column->addWidget(m_titleBar);
    column->addStretch(1);
    setLayout(column.release());
    retranslate(texts);
}

void BranchPlaceholderPage::retranslate(const settings::AppLocalizations& texts) {
    const HomeDestination& destination = homeDestination(m_branch);
    m_titleBar->setTitle(texts.text(destination.labelZh, destination.labelEn));
    m_titleBar->retranslate(texts);
}

} // namespace shell
