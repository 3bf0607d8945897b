#pragma once

#include "geo/FallbackNodeSource.h"

namespace db {
class AppDatabase;
}

namespace host {

// The nodes a failed plain download is retried through: every node not known to be
// unusable, fastest first, read from the node table when asked.
class RepositoryFallbackNodes final : public core::FallbackNodeSource {
public:
    explicit RepositoryFallbackNodes(db::AppDatabase& database) : m_database(database) {}
    QCoro::Task<core::EncodedNodes> usableNodesFastestFirst() override;

private:
    db::AppDatabase& m_database;
};

} // namespace host
