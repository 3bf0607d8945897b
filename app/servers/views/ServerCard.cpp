#include "ServerCard.h"

#include "ServerStatusCard.h"
#include "ServerViewIcons.h"
#include "ShrinkingLabel.h"

#include "Card.h"
#include "MakeChild.h"
#include "MenuPlacement.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

namespace servers {
namespace {

constexpr int kFlagSize = 24;
constexpr int kStatusMargin = 16;

} // namespace

ServerCard::ServerCard(db::SshServer server, bool tappable, ServerMonitorController* status,
                       const settings::AppLocalizations& texts, QWidget* parent)
    : QFrame(parent), m_server(std::move(server)), m_tappable(tappable) {
    setObjectName(QStringLiteral("serverCard"));
    setFrameShape(QFrame::NoFrame);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#serverCard { border: 1px solid palette(mid); border-radius: 12px; }"));
    if (tappable) setCursor(Qt::PointingHandCursor);

    auto* column = ui::makeChild<QVBoxLayout>(this);
    column->setContentsMargins(8, 8, 8, 8);
    auto* row = std::make_unique<QHBoxLayout>().release();
    row->setSpacing(12);
    m_flag = ui::makePlainLabel(this, QStringLiteral("serverFlag"));
    m_flag->setFixedSize(kFlagSize, kFlagSize);
    row->addWidget(m_flag, 0, Qt::AlignVCenter);

    auto* titles = std::make_unique<QVBoxLayout>().release();
    titles->setSpacing(0);
    m_name = ui::makePlainLabel(this, QStringLiteral("serverName"));
    QFont title = m_name->font();
    title.setWeight(QFont::DemiBold);
    m_name->setFont(title);
    m_name->setText(m_server.name);
    m_address = ui::makeChild<ShrinkingLabel>(this, kLeastAddressPointSize);
    m_address->setObjectName(QStringLiteral("serverAddress"));
    m_address->setFullText(m_server.address);
    titles->addWidget(m_name);
    titles->addWidget(m_address);
    row->addLayout(titles, 1);
    column->addLayout(row);

    if (status) {
        m_status = ui::makeChild<ServerStatusCard>(this, *status, texts);
        column->addSpacing(kStatusMargin);
        column->addWidget(m_status);
        column->addStretch(1);
    }

    m_delete = ui::makeChild<QAction>(this);
    m_edit = ui::makeChild<QAction>(this);
    connect(m_delete, &QAction::triggered, this, &ServerCard::deleteRequested);
    connect(m_edit, &QAction::triggered, this, &ServerCard::editRequested);
    paintIcons();
    retranslate(texts);
}

void ServerCard::paintIcons() {
    const QColor ink = palette().color(QPalette::WindowText);
    m_flag->setPixmap(serverFlagPixmap(m_server.country, ink, kFlagSize));
    m_delete->setIcon(serverViewIcon(QStringLiteral("delete"), ink, 16));
    m_edit->setIcon(serverViewIcon(QStringLiteral("edit"), ink, 16));
}

void ServerCard::retranslate(const settings::AppLocalizations& texts) {
    m_delete->setText(texts.text(QStringLiteral("删除"), QStringLiteral("Delete")));
    m_edit->setText(texts.text(QStringLiteral("编辑"), QStringLiteral("Edit")));
    if (m_status) m_status->retranslate(texts);
}

QString ServerCard::nameText() const { return m_name->text(); }

void ServerCard::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    if (m_tappable && rect().contains(event->position().toPoint()) && event->button() == Qt::LeftButton) emit tapped();
}

void ServerCard::contextMenuEvent(QContextMenuEvent* event) {
    auto* menu = ui::makeChild<QMenu>(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(m_delete);
    menu->addAction(m_edit);
    ui::popupMenuAt(*menu, event->globalPos());
}

void ServerCard::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) paintIcons();
}

} // namespace servers
