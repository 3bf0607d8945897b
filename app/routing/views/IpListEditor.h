#pragma once

#include "EntryEditorParts.h"
#include "SetEntriesModel.h"

#include "AppLocalizations.h"
#include "Subscription.h"

#include <QList>
#include <QCoroTask>
#include <QWidget>

class QLabel;
class QPushButton;

namespace routing {

class EntryActions;
class EntryChipList;

// The address ranges of one small IP set as chips in row order. A deleted range leaves through
// the live list, not by this view's hand.
class IpListEditor final : public QWidget {
    Q_OBJECT
public:
    IpListEditor(db::AppDatabase& database, EntryActions& actions, QString setName, EntryEditorOptions options,
                 const settings::AppLocalizations& texts, QWidget* parent = nullptr);

    void showSet(QString setName);
    void retranslate(const settings::AppLocalizations& texts);
    EntryChipList* chips() const { return m_chips; }
    QPushButton* addButton() const { return m_add; }

private:
    void applyState(const CidrEntriesModel::State& state);
    void deleteAt(int row);
    QCoro::Task<> add();

    EntryActions& m_actions;
    settings::AppLocalizations m_texts;
    QLabel* m_kindLabel = nullptr;
    QPushButton* m_add;
    EntryChipList* m_chips;
    QList<db::Cidr> m_rows;  // beside the chips, one each
    CidrEntriesModel m_model;
    engine::Subscription m_stateSub;  // last: it ends first
};

} // namespace routing
