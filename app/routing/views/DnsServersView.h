/*
 * Declares a page that keeps a list of DNS server entries and one card for each. The public
 * coroutines change the list and rebuild the cards; positions passed to them are indexes into
 * entries().
 */
#pragma once

#include "RoutingEditorPlace.h"

#include "Page.h"
#include "Rows.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>

#include <vector>

class QHBoxLayout;
class QPushButton;
class QScrollArea;

namespace routing {

class DnsServerActions;
class DnsServerCard;
class DnsServerFormView;

// The DNS tab: the built-in servers, then the stored ones, as cards packed into columns of 300
// (one column however narrow the view). Stored ones are edited and deleted here.
class DnsServersView final : public ui::Page {
    Q_OBJECT
public:
    DnsServersView(DnsServerActions& actions, const RoutingEditorPlace& place, const settings::AppLocalizations& texts,
                   QWidget* parent = nullptr);

    void retranslate(const settings::AppLocalizations& texts) override;

    const QList<db::DnsServer>& entries() const { return m_entries; }
    int columnCount() const { return m_columnCount; }
    QScrollArea* scrollArea() const { return m_scroll; }
    QPushButton* addButton() const { return m_add; }
    const std::vector<DnsServerCard*>& cards() const { return m_cards; }

    QCoro::Task<> loadDnsServers();
    QCoro::Task<> addDnsServer();
    // Positions of built-in entries and those outside the list are ignored, here and in
    // deleteDnsServer.
    QCoro::Task<> editDnsServer(int position);
    QCoro::Task<> deleteDnsServer(int position);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void placeCards();

    // Held by reference, so the actions object must outlive the view.
    DnsServerActions& m_actions;
    RoutingEditorPlace m_place;
    settings::AppLocalizations m_texts;
    QList<db::DnsServer> m_entries;
    QPushButton* m_add;
    QScrollArea* m_scroll;
    QWidget* m_content;
    QHBoxLayout* m_columns;
    // In the order of m_entries. The widgets are owned by their Qt parents, not by this vector.
    std::vector<DnsServerCard*> m_cards;
    // The count used by the last placeCards(), compared on resize to see whether the cards must
    // move.
    int m_columnCount = 0;
    QPointer<DnsServerFormView> m_openForm;
};

} // namespace routing
