#pragma once

#include "AppLocalizations.h"
#include "Rows.h"

#include <QFrame>

class QToolButton;

namespace routing {

// One DNS server as a card: its name, kind and addresses. A stored server's card opens its
// editor on a tap and has a delete button; a built-in one has neither.
class DnsServerCard final : public QFrame {
    Q_OBJECT
public:
    DnsServerCard(const db::DnsServer& entry, bool isStored, const settings::AppLocalizations& texts,
                  QWidget* parent = nullptr);

    QToolButton* deleteButton() const { return m_delete; }

signals:
    void editRequested();
    void deleteRequested();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_isStored;
    QToolButton* m_delete = nullptr;
};

} // namespace routing
