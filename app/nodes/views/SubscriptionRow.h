#pragma once

#include "NodeSource.h"

#include "AppLocalizations.h"

#include <QFrame>
#include <QPointer>

class QLabel;
class QMenu;
class QToolButton;

namespace nodes {

class SubscriptionController;
class SubscriptionRefreshButton;

// One entry of the subscriptions list: the name, the description when there is one and the last
// successful update, then the refresh and delete buttons. A tap asks for the edit view; a
// secondary click opens "Edit" and "Delete".
class SubscriptionRow final : public QFrame {
    Q_OBJECT
public:
    SubscriptionRow(db::SubscriptionInfo subscription, SubscriptionController& controller,
                    const settings::AppLocalizations& texts, QWidget* parent = nullptr);

    const db::SubscriptionInfo& subscription() const { return m_subscription; }
    SubscriptionRefreshButton& refreshButton() const { return *m_refresh; }
    QToolButton& deleteButton() const { return *m_delete; }
    QLabel& nameLabel() const { return *m_name; }
    QLabel& descriptionLabel() const { return *m_description; }
    QLabel& updatedLabel() const { return *m_updated; }
    // The open context menu, or null.
    QMenu* contextMenu() const { return m_menu; }
    void openMenu(QPoint globalPosition);

signals:
    void editRequested(const db::SubscriptionInfo& subscription);
    void deleteRequested(const db::SubscriptionInfo& subscription);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyIcons();

    db::SubscriptionInfo m_subscription;
    settings::AppLocalizations m_texts;
    QLabel* m_name;
    QLabel* m_description;
    QLabel* m_updated;
    QLabel* m_failedAttempt;
    SubscriptionRefreshButton* m_refresh;
    QToolButton* m_delete;
    QPointer<QMenu> m_menu;
};

} // namespace nodes
