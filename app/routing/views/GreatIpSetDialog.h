#pragma once

#include "SetResults.h"

#include "AppLocalizations.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

namespace routing {

class NameListField;
class SetActions;
class SetNameField;

// The editor of a large IP set: its name and the small IP sets it includes and excludes, which
// it reads when it opens. Large IP sets are not offered.
class GreatIpSetDialog final : public QWidget {
    Q_OBJECT
public:
    GreatIpSetDialog(std::optional<x::GreatIPSetConfig> config, SetActions& sets,
                     const settings::AppLocalizations& texts, QWidget* parent = nullptr);

    std::optional<x::GreatIPSetConfig> result();

    SetNameField* nameField() const { return m_name; }
    NameListField* includeField() const { return m_include; }
    NameListField* excludeField() const { return m_exclude; }
    const x::GreatIPSetConfig& edited() const { return m_form.config; }
    const QList<db::AtomicIpSet>& smallSets() const { return m_smallSets; }

private:
    QCoro::Task<> loadSmallSets(SetActions& sets);
    QList<std::pair<QString, QString>> choices(const google::protobuf::RepeatedPtrField<std::string>& taken) const;
    void redraw();

    settings::AppLocalizations m_texts;
    GreatIpSetForm m_form;
    QList<db::AtomicIpSet> m_smallSets;
    SetNameField* m_name;
    NameListField* m_include;
    NameListField* m_exclude;
};

} // namespace routing
