#pragma once

#include "EntryChip.h"

#include "Rows.h"

#include <QList>
#include <QStringList>

namespace settings {
class AppLocalizations;
}
namespace google::protobuf {
template <typename T>
class RepeatedPtrField;
}

namespace routing {

// Deletable chips of names or codes; set names are shown by their display names.
QList<EntryChip> nameChips(const QStringList& names);
QList<EntryChip> setNameChips(const google::protobuf::RepeatedPtrField<std::string>& names,
                              const settings::AppLocalizations& texts);
// A small domain set's entries grouped by type, read-only.
QList<EntryChip> readOnlyDomainChips(const QList<db::GeoDomain>& rows, const settings::AppLocalizations& texts);

QStringList toStringList(const google::protobuf::RepeatedPtrField<std::string>& names);
void removeAt(google::protobuf::RepeatedPtrField<std::string>& names, int row);

} // namespace routing
