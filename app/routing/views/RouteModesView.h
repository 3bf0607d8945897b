#pragma once

#include "RouteModeListModel.h"
#include "RoutingEditorPlace.h"

#include "Page.h"
#include "Subscription.h"

#include <QPointer>
#include <QTimer>

class QLabel;
class QProgressBar;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace ui {
class ChoiceChips;
}

namespace routing {

class CustomRouterRulesEditor;
class DefaultRouterRulesView;

// The Mode tab: a chip per built-in and custom mode, the add button, and under them the rules
// of the chosen mode (read-only for a built-in one). It renders its list model's state.
class RouteModesView final : public ui::Page {
    Q_OBJECT
public:
    RouteModesView(db::AppDatabase& database, RouteModeActions& actions, const RoutingEditorPlace& place,
                   const settings::AppLocalizations& texts, QWidget* parent = nullptr);

    void retranslate(const settings::AppLocalizations& texts) override;

    RouteModeListModel& model() { return m_model; }
    ui::ChoiceChips* chips() const { return m_chips; }
    QToolButton* addButton() const { return m_add; }
    DefaultRouterRulesView* defaultRules() const { return m_defaultRules; }
    CustomRouterRulesEditor* customRules() const { return m_customRules; }
    QWidget* shownRules() const;
    static QString chipKey(const ChosenRouteMode& mode);

signals:
    // A custom chip's menu has opened at the pointer.
    void menuShown();

protected:
    // Shown again, it reads the modes again: a delete elsewhere may have taken rules with it.
    void showEvent(QShowEvent* event) override;

private:
    void applyState(const RouteModeListState& state);
    void chipClicked(const QString& key);
    void openMenu(const QString& key, const QPoint& globalPos);
    // Deleting a mode takes its rules with it: asked first.
    static QCoro::Task<> deleteAfterAsking(QPointer<RouteModesView> self, std::int64_t id);
    void showRules(QWidget* rules);

    db::AppDatabase& m_database;
    RoutingEditorPlace m_place;
    settings::AppLocalizations m_texts;
    RouteModeListModel m_model;
    QStackedWidget* m_faces;
    QProgressBar* m_loading;
    QLabel* m_message;
    QWidget* m_content;
    ui::ChoiceChips* m_chips;
    QScrollArea* m_chipScroll;
    QToolButton* m_add;
    QScrollArea* m_rulesScroll;
    QStackedWidget* m_rules;
    DefaultRouterRulesView* m_defaultRules;
    CustomRouterRulesEditor* m_customRules = nullptr;
    QTimer m_longPress;
    QString m_pressedKey;
    engine::Subscription m_stateSub;  // last: it ends first
};

} // namespace routing
