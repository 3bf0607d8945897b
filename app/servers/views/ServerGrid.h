#pragma once

#include "AppLocalizations.h"
#include "Rows.h"
#include "ServerGridGeometry.h"
#include "Subscription.h"

#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;

namespace db {
class AppDatabase;
}

namespace servers {

class ServerCard;

// The "Add" button and every server as a card in columns of 240 from the leading edge. It
// follows the servers' table while it lives and raises the card's actions as signals.
class ServerGrid final : public QWidget {
    Q_OBJECT
public:
    ServerGrid(db::AppDatabase& database, const settings::AppLocalizations& texts, QWidget* parent = nullptr);

    void retranslate(const settings::AppLocalizations& texts);
    // Lays the cards out for this width of the card area.
    void layOutFor(int availableWidth);

    const QList<db::SshServer>& servers() const { return m_servers; }
    const std::vector<ServerCard*>& cards() const { return m_cards; }
    ServerGridGeometry geometry() const { return m_geometry; }
    QPushButton* addButton() const { return m_add; }
    // Shown while there is no server.
    QLabel* emptyHint() const { return m_empty; }

signals:
    void addRequested();
    void openRequested(const db::SshServer& server);
    void editRequested(const db::SshServer& server);
    void deleteRequested(const db::SshServer& server);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void show(const QList<db::SshServer>& servers);
    void paintIcons();

    settings::AppLocalizations m_texts;
    QPushButton* m_add;
    QLabel* m_empty;
    QScrollArea* m_scroll;
    QWidget* m_tiles;
    QList<db::SshServer> m_servers;
    std::vector<ServerCard*> m_cards;
    ServerGridGeometry m_geometry;
    engine::Subscription m_watch;
};

} // namespace servers
