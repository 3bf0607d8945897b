#include "ServerGrid.h"

#include "ServerCard.h"
#include "ServerViewIcons.h"
#include "ServerWatches.h"

#include "Card.h"
#include "Log.h"
#include "MakeChild.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace servers {

ServerGrid::ServerGrid(db::AppDatabase& database, const settings::AppLocalizations& texts, QWidget* parent)
    : QWidget(parent), m_texts(texts) {
    auto* column = ui::makeChild<QVBoxLayout>(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ServerGridGeometry::kGap);
    m_add = ui::makeChild<QPushButton>(this);
    m_add->setObjectName(QStringLiteral("serverAdd"));
    column->addWidget(m_add, 0, Qt::AlignLeft);
    m_empty = ui::makeEmptyHint(this, QStringLiteral("serversEmpty"));
    column->addWidget(m_empty);
    m_scroll = ui::makeChild<QScrollArea>(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tiles = ui::makeChild<QWidget>(m_scroll);
    m_scroll->setWidget(m_tiles);
    m_scroll->setWidgetResizable(false);
    column->addWidget(m_scroll, 1);

    connect(m_add, &QPushButton::clicked, this, &ServerGrid::addRequested);
    paintIcons();
    retranslate(texts);
    m_watch = watchServers(database).subscribe([this](const QList<db::SshServer>& rows) { show(rows); },
                                               [](const engine::AppError& error) {
                                                   engine::logError(QStringLiteral("watch servers error"), error);
                                               });
}

void ServerGrid::retranslate(const settings::AppLocalizations& texts) {
    m_texts = texts;
    m_add->setText(texts.text(QStringLiteral("添加"), QStringLiteral("Add")));
    m_empty->setText(texts.text(QStringLiteral("还没有服务器。点击“添加”添加第一台服务器。"),
                                QStringLiteral("No servers yet. Click Add to add your first server.")));
    for (ServerCard* card : m_cards) card->retranslate(texts);
}

void ServerGrid::paintIcons() {
    m_add->setIcon(serverViewIcon(QStringLiteral("add"), palette().color(QPalette::ButtonText), 18));
}

void ServerGrid::show(const QList<db::SshServer>& servers) {
    if (servers == m_servers && !m_cards.empty()) return;
    m_servers = servers;
    m_empty->setVisible(servers.isEmpty());
    for (ServerCard* card : m_cards) card->deleteLater();
    m_cards.clear();
    for (const db::SshServer& server : servers) {
        auto* card = ui::makeChild<ServerCard>(m_tiles, server, true, nullptr, m_texts);
        card->setFixedSize(ServerGridGeometry::kTileWidth, ServerGridGeometry::kTileHeight);
        connect(card, &ServerCard::tapped, this, [this, server] { emit openRequested(server); });
        connect(card, &ServerCard::editRequested, this, [this, server] { emit editRequested(server); });
        connect(card, &ServerCard::deleteRequested, this, [this, server] { emit deleteRequested(server); });
        card->show();
        m_cards.push_back(card);
    }
    layOutFor(m_scroll->viewport()->width());
}

void ServerGrid::layOutFor(int availableWidth) {
    m_geometry = serverGridGeometry(availableWidth);
    constexpr int step = ServerGridGeometry::kTileWidth + ServerGridGeometry::kGap;
    constexpr int rowStep = ServerGridGeometry::kTileHeight + ServerGridGeometry::kGap;
    for (std::size_t i = 0; i < m_cards.size(); ++i) {
        const int index = static_cast<int>(i);
        const int x = (index % m_geometry.columns) * step;
        const int y = (index / m_geometry.columns) * rowStep;
        const int flipped = layoutDirection() == Qt::RightToLeft ? availableWidth - x - ServerGridGeometry::kTileWidth : x;
        m_cards[i]->move(flipped, y);
    }
    const int rows = (static_cast<int>(m_cards.size()) + m_geometry.columns - 1) / m_geometry.columns;
    m_tiles->resize(std::max(availableWidth, m_geometry.width), std::max(0, rows * rowStep - ServerGridGeometry::kGap));
}

void ServerGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOutFor(m_scroll->viewport()->width());
}

void ServerGrid::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) paintIcons();
}

} // namespace servers
