#pragma once

#include "RoutingViewServices.h"

#include "AppLocalizations.h"
#include "Rows.h"

#include <QCoroTask>

#include <memory>
#include <optional>

namespace routing {

class SetPageModel;

// The set pages' four edit actions: the editor through showEditor, titled for a new or an
// existing set, then the page's save with the set's old name (none for a new set), which checks
// the name and writes. A closed editor, or one with no place to open, writes nothing.
QCoro::Task<> editAtomicDomainSet(RoutingViewServices services, std::shared_ptr<SetPageModel> page,
                                  std::optional<db::AtomicDomainSet> set, bool showSave,
                                  settings::AppLocalizations texts);
QCoro::Task<> editGreatDomainSet(RoutingViewServices services, std::shared_ptr<SetPageModel> page,
                                 std::optional<db::GreatDomainSet> set, settings::AppLocalizations texts);
QCoro::Task<> editAtomicIpSet(RoutingViewServices services, std::shared_ptr<SetPageModel> page,
                              std::optional<db::AtomicIpSet> set, bool showSave, settings::AppLocalizations texts);
QCoro::Task<> editGreatIpSet(RoutingViewServices services, std::shared_ptr<SetPageModel> page,
                             std::optional<db::GreatIpSet> set, settings::AppLocalizations texts);

} // namespace routing
