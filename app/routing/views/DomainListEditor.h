#pragma once

#include "EntryEditorParts.h"
#include "SetEntriesModel.h"

#include "AppLocalizations.h"
#include "Subscription.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;

namespace routing {

class EntryActions;
class EntryChipList;

// The domain entries of one small domain set, as chips grouped by match type, each group led by
// its label chip. A deleted entry leaves through the live list, not by this view's hand.
class DomainListEditor final : public QWidget {
    Q_OBJECT
public:
    DomainListEditor(db::AppDatabase& database, EntryActions& actions, QString setName, EntryEditorOptions options,
                     const settings::AppLocalizations& texts, QWidget* parent = nullptr);

    void showSet(QString setName);
    void retranslate(const settings::AppLocalizations& texts);
    EntryChipList* chips() const { return m_chips; }
    QPushButton* addButton() const { return m_add; }

private:
    void applyState(const DomainEntriesModel::State& state);
    void deleteAt(int row);
    QCoro::Task<> add();

    EntryActions& m_actions;
    settings::AppLocalizations m_texts;
    QLabel* m_kindLabel = nullptr;
    QPushButton* m_add;
    EntryChipList* m_chips;
    struct Shown;
    // What the chips show; shared with the chip list, which makes each chip as it is asked for.
    std::shared_ptr<const Shown> m_shown;
    DomainEntriesModel m_model;
    engine::Subscription m_stateSub;  // last: it ends first
};

} // namespace routing
