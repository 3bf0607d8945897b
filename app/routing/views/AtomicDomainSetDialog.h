#pragma once

#include "SetEntriesModel.h"
#include "SetResults.h"

#include "AppLocalizations.h"
#include "Subscription.h"

#include <QWidget>

#include <optional>

namespace routing {

class NameListField;
class SetNameField;

// The editor of a small domain set: its name, GeoSite codes and attributes, and its domain
// entries shown read-only (they are edited on the page).
class AtomicDomainSetDialog final : public QWidget {
    Q_OBJECT
public:
    AtomicDomainSetDialog(std::optional<db::AtomicDomainSet> set, db::AppDatabase& database,
                          const settings::AppLocalizations& texts, QWidget* parent = nullptr);

    std::optional<db::AtomicDomainSet> result();

    SetNameField* nameField() const { return m_name; }
    NameListField* codesField() const { return m_codes; }
    NameListField* attributesField() const { return m_attributes; }
    NameListField* domainsField() const { return m_domains; }

private:
    void redraw();

    settings::AppLocalizations m_texts;
    AtomicDomainSetForm m_form;
    SetNameField* m_name;
    NameListField* m_codes;
    NameListField* m_attributes;
    NameListField* m_domains;
    DomainEntriesModel m_entries;
    engine::Subscription m_entriesSub;  // last: it ends first
};

} // namespace routing
