#pragma once

#include "NodesPageServices.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

namespace nodes {

// Before a delete on the nodes page: what still uses the rows (services.deleteQuestion), or else
// `plainQuestion`, is asked in the editor frame, and `agreed` runs once the user said Delete and
// `owner` still stands. With neither question it runs at once.
QCoro::Task<> askBeforeDelete(NodesPageServices services, QPointer<QObject> owner, core::StoredKind kind,
                              QStringList keys, QString plainQuestion, QString title, std::function<void()> agreed);

} // namespace nodes
