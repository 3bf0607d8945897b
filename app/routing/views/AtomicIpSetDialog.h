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

// The editor of a small IP set: its name, GeoIP codes, and its ranges shown read-only (they are
// edited on the page). The stored inverse flag is kept as it is.
class AtomicIpSetDialog final : public QWidget {
    Q_OBJECT
public:
    AtomicIpSetDialog(std::optional<db::AtomicIpSet> set, db::AppDatabase& database,
                      const settings::AppLocalizations& texts, QWidget* parent = nullptr);

    std::optional<db::AtomicIpSet> result();

    SetNameField* nameField() const { return m_name; }
    NameListField* codesField() const { return m_codes; }
    NameListField* rangesField() const { return m_ranges; }

private:
    void redraw();

    settings::AppLocalizations m_texts;
    AtomicIpSetForm m_form;
    SetNameField* m_name;
    NameListField* m_codes;
    NameListField* m_ranges;
    CidrEntriesModel m_entries;
    engine::Subscription m_entriesSub;  // last: it ends first
};

} // namespace routing
