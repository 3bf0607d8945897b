#pragma once

#include "SetMenus.h"

#include "AppLocalizations.h"

#include "x/common/geo/geo.pb.h"
#include "x/router.pb.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace db {
class AppDatabase;
}

namespace ui {
class FlowLayout;
}

namespace routing {


class RouterRuleFormModel;

using Changed = std::function<void()>;
using TagList = google::protobuf::RepeatedPtrField<std::string>;

// The set names of a condition as chips, and the add button whose menu offers the sets once
// their tables have been read.
class SetTagsField final : public QWidget {
    Q_OBJECT
public:
    SetTagsField(TagList& tags, Changed changed, const settings::AppLocalizations& texts, QWidget* parent = nullptr);

    // One submenu per group in order; a group without a title puts its items in the menu itself.
    void addMenuGroup(QString zh, QString en, QList<SetMenuItem> items);
    void refresh();
    void retranslate(const settings::AppLocalizations& texts);
    QToolButton* addButton() const { return m_add; }

private:
    struct Group {
        QString zh, en;
        QList<SetMenuItem> items;
    };
    void rebuildMenu();

    TagList& m_tags;
    Changed m_changed;
    settings::AppLocalizations m_texts;
    ui::FlowLayout* m_flow;
    QToolButton* m_add = nullptr;
    QList<Group> m_groups;
};

// The inbound tags; the box's text is the form's pending text, committed by Save.
class InboundCondition final : public QWidget {
    Q_OBJECT
public:
    InboundCondition(RouterRuleFormModel& form, Changed changed, const settings::AppLocalizations& texts,
                     QWidget* parent = nullptr);
    void refresh();
    void retranslate(const settings::AppLocalizations& texts);
    QLineEdit* input() const { return m_input; }

private:
    RouterRuleFormModel& m_form;
    Changed m_changed;
    settings::AppLocalizations m_texts;
    QLabel* m_title;
    ui::FlowLayout* m_flow;
    QLineEdit* m_input;
};

// Domains grouped by match type, and domain sets; for a router rule or a DNS rule alike.
class DomainCondition final : public QWidget {
    Q_OBJECT
public:
    DomainCondition(google::protobuf::RepeatedPtrField<x::common::geo::Domain>& domains, TagList& tags,
                    db::AppDatabase& database, Changed changed, const settings::AppLocalizations& texts,
                    QWidget* parent = nullptr);
    void refresh();
    void retranslate(const settings::AppLocalizations& texts);
    QLineEdit* input() const { return m_input; }
    QToolButton* addButton() const { return m_add; }
    SetTagsField* sets() const { return m_sets; }

private:
    void add();

    google::protobuf::RepeatedPtrField<x::common::geo::Domain>& m_domains;
    Changed m_changed;
    settings::AppLocalizations m_texts;
    QLabel* m_title;
    QLabel* m_setTitle;
    QLabel* m_error;
    ui::FlowLayout* m_flow;
    QComboBox* m_type;
    QLineEdit* m_input;
    QToolButton* m_add;
    SetTagsField* m_sets;
};

// Destination ranges and IP sets.
class IpCondition final : public QWidget {
    Q_OBJECT
public:
    IpCondition(x::RuleConfig& rule, db::AppDatabase& database, Changed changed,
                const settings::AppLocalizations& texts, QWidget* parent = nullptr);
    void refresh();
    void retranslate(const settings::AppLocalizations& texts);
    QLineEdit* input() const { return m_input; }
    QToolButton* addButton() const { return m_add; }

private:
    x::RuleConfig& m_rule;
    Changed m_changed;
    settings::AppLocalizations m_texts;
    QLabel* m_setTitle;
    QLabel* m_error;
    ui::FlowLayout* m_flow;
    QLineEdit* m_input;
    QToolButton* m_add;
    SetTagsField* m_sets;
};

// Application matchers, one row each, and app sets.
class AppCondition final : public QWidget {
    Q_OBJECT
public:
    AppCondition(x::RuleConfig& rule, db::AppDatabase& database, Changed changed,
                 const settings::AppLocalizations& texts, QWidget* parent = nullptr);
    void refresh();
    void retranslate(const settings::AppLocalizations& texts);

private:
    x::RuleConfig& m_rule;
    Changed m_changed;
    settings::AppLocalizations m_texts;
    QLabel* m_title;
    QLabel* m_setTitle;
    QWidget* m_rows;
    QComboBox* m_type;
    QLineEdit* m_input;
    SetTagsField* m_sets;
};

} // namespace routing
