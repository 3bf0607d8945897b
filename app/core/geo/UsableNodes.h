#pragma once

#include "x/handler.pb.h"

#include <QCoroTask>

#include <vector>

namespace db {
class AppDatabase;
}

namespace core {

// Every stored node not known to be unusable, fastest first, each tagged with its row id (the
// name the core knows it by). The configurations are moved out of the rows read, not copied:
// with tens of thousands of nodes every copy costs several times the request they end up in.
QCoro::Task<std::vector<x::HandlerConfig>> usableNodesFastestFirst(db::AppDatabase& database);

} // namespace core
