#pragma once

#include "EntryChip.h"

#include "Rows.h"

#include <QList>
#include <QStringList>

#include <functional>

namespace settings {
class AppLocalizations;
}
namespace google::protobuf {
template <typename T>
class RepeatedPtrField;
}

namespace routing {

class NameListField;

// Deletable chips of names or codes; set names are shown by their display names.
QList<EntryChip> nameChips(const QStringList& names);
QList<EntryChip> setNameChips(const google::protobuf::RepeatedPtrField<std::string>& names,
                              const settings::AppLocalizations& texts);
// A small domain set's entries grouped by type, read-only.
QList<EntryChip> readOnlyDomainChips(const QList<db::GeoDomain>& rows, const settings::AppLocalizations& texts);

QStringList toStringList(const google::protobuf::RepeatedPtrField<std::string>& names);
void removeAt(google::protobuf::RepeatedPtrField<std::string>& names, int row);

// A code or attribute field over its list: the add button appends the field's text and clears
// the field, a chip's delete takes its entry out, and changed follows either. The list must
// outlive the field.
void editTextList(NameListField& field, QStringList& list, std::function<void()> changed);
// A great set's Include and Exclude fields over its two name lists: a name chosen in one leaves
// the other, a chip's delete takes it out of its list, and changed follows either. The lists must
// outlive the fields.
void editIncludeExclude(NameListField& include, NameListField& exclude,
                        google::protobuf::RepeatedPtrField<std::string>& included,
                        google::protobuf::RepeatedPtrField<std::string>& excluded, std::function<void()> changed);

} // namespace routing
