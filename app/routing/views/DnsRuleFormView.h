/*
 * Declares the DNS rule form, a widget that owns its model and the texts it draws with. Callers
 * create it with a rule to edit or with none for a new one, and collect the result from
 * buildDnsRule(). The accessors hand out inner widgets that remain the form's property.
 */
#pragma once

#include "DnsRuleForm.h"

#include "AppLocalizations.h"

#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;

namespace db {
class AppDatabase;
}

namespace routing {

class CollapsibleSection;
class DomainCondition;

// The DNS rule form: name, server, the type condition and the domain panel, over its model.
class DnsRuleFormView final : public QWidget {
    Q_OBJECT
public:
    DnsRuleFormView(db::AppDatabase& database, const std::optional<x::DnsRuleConfig>& edited,
                    const settings::AppLocalizations& texts, QWidget* parent = nullptr);

    std::optional<x::DnsRuleConfig> buildDnsRule();
    void retranslate(const settings::AppLocalizations& texts);
    // Called when the detached server read finishes; it replaces the model's servers and redraws.
    void serversRead(const QList<db::DnsServer>& rows);

    DnsRuleFormModel& model() { return m_model; }
    QLineEdit* nameInput() const { return m_name; }
    QComboBox* serverChoice() const { return m_server; }
    QLabel* enabledCount() const { return m_count; }
    QToolButton* typeButton() const { return m_types; }
    QMenu* typeMenu() const { return m_typeMenu; }
    CollapsibleSection* domainSection() const { return m_domainSection; }
    DomainCondition* domainCondition() const { return m_domain; }

private:
    void render();
    void conditionsChanged();

    // The domain panel refers into this model's rule, so the model must not be moved elsewhere.
    DnsRuleFormModel m_model;
    settings::AppLocalizations m_texts;
    // Starts closed, even when the edited rule already has domains.
    bool m_isDomainExpanded = false;
    QLabel* m_nameLabel;
    QLineEdit* m_name;
    QLabel* m_nameError;
    QLabel* m_serverLabel;
    QComboBox* m_server;
    QLabel* m_serverError;
    QLabel* m_heading;
    QLabel* m_count;
    QToolButton* m_types;
    QMenu* m_typeMenu;
    CollapsibleSection* m_domainSection;
    DomainCondition* m_domain;
};

} // namespace routing
