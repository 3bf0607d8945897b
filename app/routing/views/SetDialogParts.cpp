/*
 * Holds the pieces the set dialogs share: functions that turn names and domain rows into chips,
 * and functions that wire name fields to the lists they edit. The wiring changes the caller's list
 * in place and then calls changed, which is the caller's cue to show the list again. Chip rows and
 * list positions must therefore stay in step, because a delete arrives as a row number.
 */
#include "SetDialogParts.h"

#include "NameListField.h"
#include "RuleConditions.h"
#include "SetNames.h"
#include "SetResults.h"

#include <QLineEdit>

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

// Each group starts with a chip for its label, followed by its entries in a lighter shade. The
// groups hold positions into rows, not copies, so they are only valid for this same list.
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

// A row outside the list is ignored. Later names move down by one, so row numbers taken earlier no
// longer fit.
void removeAt(google::protobuf::RepeatedPtrField<std::string>& names, int row) {
    if (row < 0 || row >= names.size()) return;
    names.erase(names.begin() + row);
}

// The field is also the context of both connections, so they end with it.
void editTextList(NameListField& field, QStringList& list, std::function<void()> changed) {
    QObject::connect(&field, &NameListField::addClicked, &field, [&field, &list, changed] {
        QString text = field.field()->text();
        // The field is cleared only when the entry was added; otherwise the text stays for
        // correction. changed runs in both cases.
        if (addListEntry(list, text)) field.field()->clear();
        changed();
    });
    QObject::connect(&field, &NameListField::deleteRequested, &field, [&list, changed](int row) {
        if (row >= 0 && row < list.size()) list.removeAt(row);
        changed();
    });
}

// The four handlers mirror each other: moveSetName gets the list of the field that was used first
// and the opposite list second. Deleting touches one list and does not put the name into the
// other.
void editIncludeExclude(NameListField& include, NameListField& exclude,
                        google::protobuf::RepeatedPtrField<std::string>& included,
                        google::protobuf::RepeatedPtrField<std::string>& excluded, std::function<void()> changed) {
    QObject::connect(&include, &NameListField::chosen, &include, [&included, &excluded, changed](const QString& name) {
        moveSetName(included, excluded, name);
        changed();
    });
    QObject::connect(&exclude, &NameListField::chosen, &exclude, [&included, &excluded, changed](const QString& name) {
        moveSetName(excluded, included, name);
        changed();
    });
    QObject::connect(&include, &NameListField::deleteRequested, &include, [&included, changed](int row) {
        removeAt(included, row);
        changed();
    });
    QObject::connect(&exclude, &NameListField::deleteRequested, &exclude, [&excluded, changed](int row) {
        removeAt(excluded, row);
        changed();
    });
}

} // namespace routing
