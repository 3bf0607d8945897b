#pragma once

#include "RoutingViewServices.h"
#include "SetPageModel.h"

#include "AppLocalizations.h"
#include "Subscription.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QPushButton;
class QVBoxLayout;

namespace routing {

class AppListEditor;
class SetChipList;

// The app sets as chips with "Add App Set" after them, and the entry editor of the chosen set.
// Its list is read each time it is shown anew.
class AppSetsPage final : public QWidget {
    Q_OBJECT
public:
    // Asks for a set name under a title; none when cancelled.
    using AskName = std::function<QCoro::Task<std::optional<QString>>(QWidget& parent, QString title,
                                                                      settings::AppLocalizations texts)>;

    AppSetsPage(RoutingViewServices services, AskName askName, const settings::AppLocalizations& texts,
                QWidget* parent = nullptr);

    void retranslate(const settings::AppLocalizations& texts);

    SetPageModel& model() const { return *m_model; }
    SetChipList* chips() const { return m_chips; }
    QPushButton* addButton() const { return m_add; }
    AppListEditor* entryEditor() const { return m_editor; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void applyState(const SetPageState& state);
    void startSave(std::optional<QString> oldName);

    RoutingViewServices m_services;
    AskName m_askName;
    settings::AppLocalizations m_texts;
    std::shared_ptr<SetPageModel> m_model;
    SetChipList* m_chips;
    QPushButton* m_add;
    QVBoxLayout* m_editorSlot;
    AppListEditor* m_editor = nullptr;
    engine::Subscription m_stateSub;  // last: it ends first
};

// Adds an app set (`oldName` none) or renames one: asks for the name under "添加应用集合"/"Add App
// Set" or "编辑应用集合"/"Edit App Set", then the page's save checks it and writes.
QCoro::Task<> saveAppSet(AppSetsPage::AskName askName, QWidget& parent, std::shared_ptr<SetPageModel> page,
                         std::optional<QString> oldName, settings::AppLocalizations texts);

} // namespace routing
