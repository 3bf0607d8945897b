#pragma once

#include "EntryEditorParts.h"
#include "SetEntriesModel.h"

#include "AppLocalizations.h"
#include "Subscription.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <vector>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace routing {

class AppLineList;
class EntryActions;
class EntryChipList;

// The application entries of one app set. From 600 of its own width up they are chips grouped
// by match type, each group led by its label chip; below that, a list with a line per entry
// and its delete button. Rows arrive from the live list only, nothing before the first.
class AppListEditor final : public QWidget {
    Q_OBJECT
public:
    AppListEditor(db::AppDatabase& database, EntryActions& actions, QString setName, EntryEditorOptions options,
                  const settings::AppLocalizations& texts, QWidget* parent = nullptr);

    void showSet(QString setName);
    void retranslate(const settings::AppLocalizations& texts);

    bool isNarrow() const { return m_narrow; }
    EntryChipList* chips() const { return m_chips; }
    AppLineList* lines() const { return m_lines; }
    // The header's add button, or with inlineAdd "Add App" under the narrow list (when wide, the
    // chips end with an add chip instead).
    QPushButton* addButton() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyState(const AppEntriesModel::State& state);
    void applyWidth();
    void deleteChip(int chip);
    void deleteRow(int row);
    QCoro::Task<> add();

    EntryActions& m_actions;
    settings::AppLocalizations m_texts;
    EntryEditorOptions m_options;
    bool m_narrow = false;
    QLabel* m_kindLabel = nullptr;
    QPushButton* m_add;
    QPushButton* m_addApp;  // the narrow list's, with inlineAdd
    QStackedWidget* m_faces;
    EntryChipList* m_chips;
    AppLineList* m_lines;
    QList<db::App> m_rows;
    std::vector<int> m_rowOfChip;  // -1 for a label chip
    AppEntriesModel m_model;
    engine::Subscription m_stateSub;  // last: it ends first
};

} // namespace routing
