#include "PageTitleBar.h"

#include "Assets.h"
#include "Card.h"
#include "MakeChild.h"
#include "Page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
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
    watchPage();
}

bool PageTitleBar::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) watchPage();
    return QWidget::event(event);
}

// Key presses that no widget of the page took reach the page itself, where this sees them: the
// nearest page around the bar, else its parent.
void PageTitleBar::watchPage() {
    QWidget* page = nullptr;
    if (m_back) {
        for (QWidget* w = parentWidget(); w && !page; w = w->parentWidget())
            if (qobject_cast<Page*>(w)) page = w;
        if (!page) page = parentWidget();
    }
    if (page == m_page) return;
    if (m_page) m_page->removeEventFilter(this);
    m_page = page;
    if (m_page) m_page->installEventFilter(this);
}

bool PageTitleBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_page && event->type() == QEvent::KeyPress && m_back && m_back->isVisibleTo(m_page)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && !(key->modifiers() & ~Qt::KeypadModifier)) {
            m_back->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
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
