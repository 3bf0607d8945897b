#pragma once

#include "RoutingEditorPlace.h"

#include "AppLocalizations.h"
#include "SettingsTypes.h"

#include "x/router.pb.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

class QFrame;
class QLabel;
class QPushButton;

namespace db {
class AppDatabase;
}

namespace routing {

class DnsRuleFormView;
class ReorderableRuleList;

// The fixed DNS rules of a built-in mode under their explained heading, each row opening to its
// condition lines. The server chip moves under the title on a compact window.
class DefaultDnsRulesView final : public QWidget {
    Q_OBJECT
public:
    DefaultDnsRulesView(settings::DefaultRouteMode mode, const RoutingEditorPlace& place,
                        const settings::AppLocalizations& texts, QWidget* parent = nullptr);

    void setMode(settings::DefaultRouteMode mode);
    void retranslate(const settings::AppLocalizations& texts);
    QLabel* heading() const { return m_heading; }
    QFrame* rules() const { return m_box; }

private:
    void rebuild();

    settings::DefaultRouteMode m_mode;
    RoutingEditorPlace m_place;
    settings::AppLocalizations m_texts;
    QLabel* m_heading;
    QFrame* m_box = nullptr;
};

// The DNS rules of a custom mode: add on top, edit, delete and drag to reorder. Every change is
// handed to the owner, which stores the mode.
class CustomDnsRulesEditor final : public QWidget {
    Q_OBJECT
public:
    using OnChanged = std::function<void(const x::DnsRules&)>;
    CustomDnsRulesEditor(db::AppDatabase& database, const RoutingEditorPlace& place, x::DnsRules rules,
                         OnChanged onChanged, const settings::AppLocalizations& texts, QWidget* parent = nullptr);

    void setRules(x::DnsRules rules);
    const x::DnsRules& rules() const { return m_rules; }
    void retranslate(const settings::AppLocalizations& texts);
    QPushButton* addButton() const { return m_add; }
    ReorderableRuleList* list() const { return m_list; }

    QCoro::Task<> addDnsRule();
    QCoro::Task<> editDnsRule(int position);
    void deleteDnsRule(int position);
    void moveDnsRule(int from, int to);

private:
    void rebuild();
    void changed();

    db::AppDatabase& m_database;
    RoutingEditorPlace m_place;
    x::DnsRules m_rules;
    OnChanged m_onChanged;
    settings::AppLocalizations m_texts;
    QPushButton* m_add;
    ReorderableRuleList* m_list;
    QPointer<DnsRuleFormView> m_openForm;
};

} // namespace routing
