#include "Page.h"

#include "Assets.h"
#include "Card.h"
#include "HomeLayout.h"
#include "MakeChild.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace shell {

BranchPlaceholderPage::BranchPlaceholderPage(int branch, bool showAppBar, const AppLocalizations& texts,
                                             QWidget* parent)
    : Page(parent), m_branch(branch) {
    setObjectName(QStringLiteral("page_%1").arg(branch));
    // A page that covers the window must hide what lies under it.
    setAutoFillBackground(true);
    auto column = std::make_unique<QVBoxLayout>();
    column->setContentsMargins(24, 20, 24, 20);
    auto titleRow = std::make_unique<QHBoxLayout>();
    titleRow->setSpacing(8);
    if (showAppBar) {
        m_back = makeChild<QToolButton>(this);
        m_back->setObjectName(QStringLiteral("backButton"));
        m_back->setProperty("flat", true);
        paintBackIcon();
        m_back->setIconSize(QSize(20, 20));
        connect(m_back, &QToolButton::clicked, this, &Page::backRequested);
        titleRow->addWidget(m_back);
    }
    m_title = makePlainLabel(this, QStringLiteral("branchTitle"));
    titleRow->addWidget(m_title, 1);
    column->addLayout(titleRow.release());
    column->addStretch(1);
    setLayout(column.release());
    retranslate(texts);
}

void BranchPlaceholderPage::retranslate(const AppLocalizations& texts) {
    const HomeDestination& destination = homeDestination(m_branch);
    m_title->setText(texts.text(destination.labelZh, destination.labelEn));
    if (m_back) m_back->setToolTip(texts.text(QStringLiteral("返回"), QStringLiteral("Back")));
}

// The icon takes the ink of the theme, also after a switch.
void BranchPlaceholderPage::changeEvent(QEvent* event) {
    Page::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) paintBackIcon();
}

void BranchPlaceholderPage::paintBackIcon() {
    if (m_back) m_back->setIcon(assetIcon(QStringLiteral("arrow_back"), palette().color(QPalette::WindowText)));
}

} // namespace shell
