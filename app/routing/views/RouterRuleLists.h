#pragma once

#include "RoutingEditorPlace.h"

#include "AppLocalizations.h"
#include "Rows.h"
#include "SettingsTypes.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

class QFrame;
class QLabel;
class QPushButton;

namespace routing {

class CustomDnsRulesEditor;
class DefaultDnsRulesView;
class ReorderableRuleList;
class RouterRuleFormView;

// The router rules of a built-in mode, read-only, under a heading whose tooltip explains how
// rules match; then the mode's DNS rules.
class DefaultRouterRulesView final : public QWidget {
    Q_OBJECT
public:
    DefaultRouterRulesView(db::AppDatabase& database, settings::DefaultRouteMode mode, const RoutingEditorPlace& place,
                           const settings::AppLocalizations& texts, QWidget* parent = nullptr);

    void setMode(settings::DefaultRouteMode mode);
    void retranslate(const settings::AppLocalizations& texts);
    QLabel* heading() const { return m_heading; }
    QFrame* rules() const { return m_box; }
    DefaultDnsRulesView* dnsRules() const { return m_dns; }

private:
    void rebuild();

    db::AppDatabase& m_database;
    settings::DefaultRouteMode m_mode;
    settings::AppLocalizations m_texts;
    QLabel* m_heading;
    QFrame* m_box = nullptr;
    DefaultDnsRulesView* m_dns;
};

// The router rules of a custom mode: new rules on top, edit, delete and drag to reorder; then
// the mode's DNS rules. Every change hands the whole row to the owner, which stores it.
class CustomRouterRulesEditor final : public QWidget {
    Q_OBJECT
public:
    using OnChanged = std::function<void(const db::CustomRouteMode&)>;
    CustomRouterRulesEditor(db::AppDatabase& database, const RoutingEditorPlace& place, db::CustomRouteMode row,
                            OnChanged onChanged, const settings::AppLocalizations& texts, QWidget* parent = nullptr);

    // The row as the owner now holds it.
    void setRow(db::CustomRouteMode row);
    const db::CustomRouteMode& row() const { return m_row; }
    void retranslate(const settings::AppLocalizations& texts);
    QPushButton* addButton() const { return m_add; }
    ReorderableRuleList* list() const { return m_list; }
    CustomDnsRulesEditor* dnsRules() const { return m_dns; }

    QCoro::Task<> addRouterRule();
    QCoro::Task<> editRouterRule(int index);

private:
    void rebuild();
    void changed();

    db::AppDatabase& m_database;
    RoutingEditorPlace m_place;
    db::CustomRouteMode m_row;
    OnChanged m_onChanged;
    settings::AppLocalizations m_texts;
    QPushButton* m_add;
    ReorderableRuleList* m_list;
    CustomDnsRulesEditor* m_dns;
    QPointer<RouterRuleFormView> m_openForm;
};

} // namespace routing
