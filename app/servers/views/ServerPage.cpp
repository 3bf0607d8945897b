#include "ServerPage.h"

#include "ServerCard.h"
#include "ServerMonitorController.h"
#include "ServerViewIcons.h"
#include "QuickDeploySection.h"

#include "MakeChild.h"
#include "PageTitleBar.h"

#include <QEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace servers {

ServerPage::ServerPage(db::SshServer server, bool compact, ServerOperations& operations,
                       settings::SnackBarQueue& snackBars, ConfirmQuestion confirm,
                       const settings::AppLocalizations& texts, QWidget* parent)
    : QWidget(parent), m_server(std::move(server)),
      m_monitor(std::make_unique<ServerMonitorController>(m_server, operations, snackBars)) {
    setObjectName(QStringLiteral("serverPage"));
    auto* outer = ui::makeChild<QVBoxLayout>(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (compact) {
        m_titleBar = ui::makeChild<ui::PageTitleBar>(this, true);
        m_titleBar->setTitle(m_server.name);
        connect(m_titleBar, &ui::PageTitleBar::backRequested, this, &ServerPage::backRequested);
        outer->addWidget(m_titleBar);
    } else {
        m_back = ui::makeChild<QToolButton>(this);
        m_back->setObjectName(QStringLiteral("serverPageBack"));
        m_back->setAutoRaise(true);
        connect(m_back, &QToolButton::clicked, this, &ServerPage::backRequested);
        outer->addWidget(m_back, 0, Qt::AlignLeft | Qt::AlignTop);
    }

    auto* column = m_column = std::make_unique<QVBoxLayout>().release();
    column->setSpacing(0);
    m_card = ui::makeChild<ServerCard>(this, m_server, false, m_monitor.get(), texts);
    // As wide as the box, and taller only when a long failure (a changed host key) needs it.
    m_card->setFixedWidth(kCardSize.width());
    m_card->setMinimumHeight(kCardSize.height());
    m_card->installEventFilter(this);
    column->addWidget(m_card, 0, Qt::AlignHCenter);
    column->addSpacing(4);
    m_actions = ui::makeChild<ServerActions>(this, m_server, operations, snackBars, std::move(confirm), texts);
    column->addWidget(m_actions, 0, Qt::AlignHCenter);
    column->addSpacing(10);
    column->addStretch(1);
    outer->addLayout(column, 1);

    paintIcons();
    retranslate(texts);
    m_monitor->handle(StartServerMonitor{});
}

ServerPage::~ServerPage() { m_monitor->close(); }

bool ServerPage::eventFilter(QObject* watched, QEvent* event) {
    // The column lays the card out at its size hint, not at the height its width needs: the
    // card's least height follows what its text needs.
    if (watched == m_card && event->type() == QEvent::LayoutRequest)
        m_card->setMinimumHeight(std::max(kCardSize.height(), m_card->heightForWidth(kCardSize.width())));
    return QWidget::eventFilter(watched, event);
}

void ServerPage::retranslate(const settings::AppLocalizations& texts) {
    m_monitor->setTexts(texts);
    if (m_titleBar) m_titleBar->retranslate(texts);
    m_card->retranslate(texts);
    m_actions->retranslate(texts);
    if (m_quickDeploy) m_quickDeploy->retranslate(texts);
}

void ServerPage::setQuickDeploySection(QuickDeploySection* section) {
    m_quickDeploy = section;
    // In place of the closing stretch.
    if (QLayoutItem* stretch = m_column->takeAt(m_column->count() - 1)) delete stretch;
    m_column->addWidget(section, 1);
}

void ServerPage::paintIcons() {
    if (m_back) m_back->setIcon(serverViewIcon(QStringLiteral("back"), palette().color(QPalette::WindowText), 20));
}

void ServerPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) paintIcons();
}

} // namespace servers
