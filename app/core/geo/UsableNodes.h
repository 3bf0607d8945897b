#pragma once

#include "NodeDownload.h"

#include <QCoroTask>

namespace db {
class AppDatabase;
}

namespace core {

// Every stored node not known to be unusable, fastest first, each tagged with its row id (the
// name the core knows it by), encoded as a DownloadRequest's handlers. Each row is encoded on
// the database's thread as it is read: tens of thousands of decoded configurations take
// several times the request they end up in, so they are never held together.
QCoro::Task<EncodedNodes> usableNodesFastestFirst(db::AppDatabase& database);

} // namespace core
