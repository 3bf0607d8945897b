#pragma once

#include "SetLists.h"
#include "SetResults.h"

#include "AppLocalizations.h"

#include <QWidget>

#include <optional>

namespace routing {

class NameListField;
class SetNameField;

// The editor of a large domain set: its name, its mutually exclusive name and the sets it
// includes and excludes, chosen from the page's domain sets.
class GreatDomainSetDialog final : public QWidget {
    Q_OBJECT
public:
    GreatDomainSetDialog(std::optional<x::GreatDomainSetConfig> config, DomainSetLists sets,
                         const settings::AppLocalizations& texts, QWidget* parent = nullptr);

    // None while the form does not validate; the field then shows why.
    std::optional<x::GreatDomainSetConfig> result();

    SetNameField* nameField() const { return m_name; }
    SetNameField* oppositeField() const { return m_opposite; }
    NameListField* includeField() const { return m_include; }
    NameListField* excludeField() const { return m_exclude; }
    const x::GreatDomainSetConfig& edited() const { return m_form.config; }

private:
    void redraw();

    settings::AppLocalizations m_texts;
    DomainSetLists m_sets;
    GreatDomainSetForm m_form;
    SetNameField* m_name;
    SetNameField* m_opposite;
    NameListField* m_include;
    NameListField* m_exclude;
};

} // namespace routing
