#pragma once

#include "ServersPageServices.h"

#include "AppLocalizations.h"
#include "Rows.h"
#include "Subscription.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

class QFrame;
class QPushButton;
class QAction;

namespace servers {

// The "SSH Key" segment: the Add button and the common keys as tiles that wrap. It follows the
// keys' table while it lives; a tile's context menu deletes its key.
class SshKeyList final : public QWidget {
    Q_OBJECT
public:
    SshKeyList(ServersPageServices services, const settings::AppLocalizations& texts, QWidget* parent = nullptr);

    void retranslate(const settings::AppLocalizations& texts);
    const QList<db::CommonSshKey>& keys() const { return m_keys; }
    QPushButton* addButton() const { return m_add; }
    // The Delete action of the tile of this key; null when there is no such tile.
    QAction* deleteActionOf(const QString& name) const;

    QCoro::Task<> addCommonSshKey();
    QCoro::Task<> deleteCommonSshKey(db::CommonSshKey key);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void show(const QList<db::CommonSshKey>& keys);
    void layOut();

    ServersPageServices m_services;
    settings::AppLocalizations m_texts;
    QPushButton* m_add;
    QWidget* m_tiles;
    QList<db::CommonSshKey> m_keys;
    std::vector<QFrame*> m_tileWidgets;
    std::vector<QAction*> m_deletes;
    engine::Subscription m_watch;
};

} // namespace servers
