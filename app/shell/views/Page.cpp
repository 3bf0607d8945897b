#include "Page.h"

#include "Card.h"
#include "HomeLayout.h"

#include <QLabel>
#include <QVBoxLayout>

namespace shell {

BranchPlaceholderPage::BranchPlaceholderPage(int branch, const AppLocalizations& texts, QWidget* parent)
    : Page(parent), m_branch(branch) {
    setObjectName(QStringLiteral("page_%1").arg(branch));
    auto column = std::make_unique<QVBoxLayout>();
    column->setContentsMargins(24, 20, 24, 20);
    m_title = makePlainLabel(this, QStringLiteral("branchTitle"));
    column->addWidget(m_title);
    column->addStretch(1);
    setLayout(column.release());
    retranslate(texts);
}

void BranchPlaceholderPage::retranslate(const AppLocalizations& texts) {
    const HomeDestination& destination = homeDestination(m_branch);
    m_title->setText(texts.text(destination.labelZh, destination.labelEn));
}

} // namespace shell
