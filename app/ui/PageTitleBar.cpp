#include "PageTitleBar.h"

#include "Assets.h"
#include "Card.h"
#include "MakeChild.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace ui {

PageTitleBar::PageTitleBar(bool showBack, QWidget* parent) : QWidget(parent) {
    auto row = std::make_unique<QHBoxLayout>();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    if (showBack) {
        m_back = makeChild<QToolButton>(this);
        m_back->setObjectName(QStringLiteral("backButton"));
        m_back->setProperty("flat", true);
        paintBackIcon();
        m_back->setIconSize(QSize(20, 20));
        connect(m_back, &QToolButton::clicked, this, &PageTitleBar::backRequested);
        row->addWidget(m_back);
    }
    m_title = makePlainLabel(this, QStringLiteral("branchTitle"));
    row->addWidget(m_title, 1);
    setLayout(row.release());
}

void PageTitleBar::setTitle(const QString& title) { m_title->setText(title); }

void PageTitleBar::retranslate(const settings::AppLocalizations& texts) {
    if (m_back) m_back->setToolTip(texts.text(QStringLiteral("返回"), QStringLiteral("Back")));
}

// The icon takes the ink of the theme, also after a switch.
void PageTitleBar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) paintBackIcon();
}

void PageTitleBar::paintBackIcon() {
    if (m_back) m_back->setIcon(assetIcon(QStringLiteral("arrow_back"), palette().color(QPalette::WindowText)));
}

} // namespace ui
