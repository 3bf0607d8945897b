#pragma once

#include "AppLocalizations.h"
#include "Rows.h"

#include <QFrame>

class QAction;
class QLabel;

namespace servers {

class ServerMonitorController;
class ServerStatusCard;
class ShrinkingLabel;

// One server as a rounded card: its flag, name and address, and, when given a status holder,
// its live status below. A tap raises tapped when the card is tappable; the context menu offers
// Delete and Edit.
class ServerCard final : public QFrame {
    Q_OBJECT
public:
    static constexpr qreal kLeastAddressPointSize = 12;

    ServerCard(db::SshServer server, bool tappable, ServerMonitorController* status,
               const settings::AppLocalizations& texts, QWidget* parent = nullptr);

    void retranslate(const settings::AppLocalizations& texts);
    const db::SshServer& server() const { return m_server; }
    QAction* deleteAction() const { return m_delete; }
    QAction* editAction() const { return m_edit; }
    QLabel* flag() const { return m_flag; }
    QString nameText() const;
    ServerStatusCard* statusCard() const { return m_status; }

signals:
    void tapped();
    void deleteRequested();
    void editRequested();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void paintIcons();

    db::SshServer m_server;
    bool m_tappable;
    QLabel* m_flag;
    QLabel* m_name;
    ShrinkingLabel* m_address;
    ServerStatusCard* m_status = nullptr;
    QAction* m_delete;
    QAction* m_edit;
};

} // namespace servers
