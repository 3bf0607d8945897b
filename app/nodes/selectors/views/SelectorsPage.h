#pragma once

#include "SelectorsPageServices.h"

#include "AppLocalizations.h"
#include "Subscription.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <memory>

class QPushButton;
class QScrollArea;

namespace nodes {

class SelectorCard;
class SelectorEdits;
class SelectorGrid;
class SelectorList;

// The selectors as cards: "Add Selector", then a card per selector in stored order, the proxy
// selector's place taken by the home page's node selection card. Reads the selectors once, when
// it is made.
class SelectorsPage final : public QWidget {
    Q_OBJECT
public:
    explicit SelectorsPage(SelectorsPageServices services, QWidget* parent = nullptr);
    ~SelectorsPage() override;

    // Asks for a name, then adds the selector.
    QCoro::Task<> addSelector();

    SelectorList& list() const { return *m_list; }
    SelectorGrid& grid() const { return *m_grid; }
    QPushButton& addButton() const { return *m_add; }
    // The ordinary cards in list order.
    QList<SelectorCard*> cards() const;
    SelectorCard* card(const QString& name) const;

private:
    // Asks first when rules send to the selector; they go with it.
    QCoro::Task<> deleteSelector(QString name);
    void showList();
    void retranslate();

    SelectorsPageServices m_services;
    settings::AppLocalizations m_texts;
    SelectorList* m_list;
    QPushButton* m_add;
    QScrollArea* m_scroll;
    SelectorGrid* m_grid;
    QPointer<QWidget> m_proxyCard;
    QHash<const SelectorEdits*, QPointer<SelectorCard>> m_cards;
    engine::Subscription m_languageSubscription;
};

} // namespace nodes
