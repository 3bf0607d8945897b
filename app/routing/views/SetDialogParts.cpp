#include "SetDialogParts.h"

#include "RuleConditions.h"
#include "SetNames.h"

namespace routing {

namespace {
const QColor kNameChip(0xcf, 0xd8, 0xdc);
const QColor kLabelChip(0x90, 0xca, 0xf9);
} // namespace

QList<EntryChip> nameChips(const QStringList& names) {
    QList<EntryChip> chips;
    for (const QString& name : names) chips.append({name, kNameChip, chipTextOnLight(), true});
    return chips;
}

QList<EntryChip> setNameChips(const google::protobuf::RepeatedPtrField<std::string>& names,
                              const settings::AppLocalizations& texts) {
    QList<EntryChip> chips;
    for (const std::string& name : names)
        chips.append({displayNameOfSet(QString::fromStdString(name), texts), kNameChip, chipTextOnLight(), true});
    return chips;
}

QList<EntryChip> readOnlyDomainChips(const QList<db::GeoDomain>& rows, const settings::AppLocalizations& texts) {
    QList<EntryChip> chips;
    for (const DomainChipGroup& group : domainChipsByType(rows, texts)) {
        chips.append({group.label, kLabelChip, chipTextOnLight(), false});
        for (const qsizetype at : group.positions)
            chips.append({QString::fromStdString(rows.at(at).geoDomain.value()), kLabelChip.lighter(125), chipTextOnLight(),
                          false});
    }
    return chips;
}

QStringList toStringList(const google::protobuf::RepeatedPtrField<std::string>& names) {
    QStringList list;
    for (const std::string& name : names) list << QString::fromStdString(name);
    return list;
}

void removeAt(google::protobuf::RepeatedPtrField<std::string>& names, int row) {
    if (row < 0 || row >= names.size()) return;
    names.erase(names.begin() + row);
}

} // namespace routing
