#pragma once

#include "SetEntriesModel.h"

#include "AppLocalizations.h"
#include "Subscription.h"

#include <QList>
#include <QWidget>

class QLabel;

namespace routing {

class EntryActions;
class EntryChipList;

// The address ranges of one small IP set as chips in row order. A deleted range leaves through
// the live list, not by this view's hand.
class IpListEditor final : public QWidget {
    Q_OBJECT
public:
    IpListEditor(db::AppDatabase& database, EntryActions& actions, QString setName, bool labelled,
                 const settings::AppLocalizations& texts, QWidget* parent = nullptr);

    void showSet(QString setName);
    void retranslate(const settings::AppLocalizations& texts);
    EntryChipList* chips() const { return m_chips; }

private:
    void applyState(const CidrEntriesModel::State& state);
    void deleteAt(int row);

    EntryActions& m_actions;
    QLabel* m_kindLabel = nullptr;
    EntryChipList* m_chips;
    QList<db::Cidr> m_rows;  // beside the chips, one each
    CidrEntriesModel m_model;
    engine::Subscription m_stateSub;  // last: it ends first
};

} // namespace routing
