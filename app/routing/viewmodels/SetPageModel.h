#pragma once

#include "Generation.h"
#include "SetLists.h"
#include "SetNames.h"

#include "Rows.h"

#include "Stream.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace routing {

class SetActions;

enum class SetPage { domain, ip, app };

// What a set page shows: its lists in stored order with new sets appended, and the selected
// small set (the app set on the app page), whose entry editor is shown.
struct SetPageState {
    DomainSetLists domainSets;
    IpSetLists ipSets;
    QList<db::AppSet> appSets;
    std::optional<QString> selected;
    bool isLoading = false;
    QString error;  // of the last load
    bool operator==(const SetPageState&) const = default;
};

// One of the three set pages. The lists change only after a write succeeded; a refused or
// failed write leaves them as they were (the actions show why). Deleting the selected set
// selects the first remaining one, or none, so no editor is left on a set that is gone. A task
// still waiting when the model goes ends without touching it; its write stands.
class SetPageModel {
public:
    SetPageModel(SetPage page, SetActions& actions);

    // Reads the page's lists; a load that a later one superseded is dropped. The first small
    // set is selected when none is.
    QCoro::Task<> load();
    void select(QString name);
    QCoro::Task<bool> saveSmallDomainSet(std::optional<QString> oldName, db::AtomicDomainSet result);
    QCoro::Task<bool> saveLargeDomainSet(std::optional<QString> oldName, x::GreatDomainSetConfig result);
    QCoro::Task<bool> saveSmallIpSet(std::optional<QString> oldName, db::AtomicIpSet result);
    QCoro::Task<bool> saveLargeIpSet(std::optional<QString> oldName, x::GreatIPSetConfig result);
    QCoro::Task<bool> saveAppSet(std::optional<QString> oldName, QString name);
    QCoro::Task<bool> deleteSet(SetKind kind, QString name);

    const SetPageState& state() const { return m_state; }
    const engine::ReplayStream<SetPageState>& states() const { return m_states; }

private:
    QStringList selectableNames(const SetPageState& state) const;
    void publish(SetPageState next);

    SetPage m_page;
    SetActions& m_actions;
    Generation m_loads;
    SetPageState m_state;
    engine::ReplayStream<SetPageState> m_states;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace routing
