#pragma once

#include "Rows.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

struct sqlite3;

namespace db {
class AppDatabase;
}

namespace bench {

inline constexpr int kNodeCount = 20000;

// Nodes as an import would make them: a VLESS node with TLS and a distinct tag and address.
std::vector<db::OutboundHandler> makeNodes(int count);

// A database at the current schema under our layer, and a second file with the same schema
// that the raw sqlite3 calls use.
struct Databases {
    Databases();
    ~Databases();
    QTemporaryDir oursDir;
    QTemporaryDir rawDir;
    std::unique_ptr<db::AppDatabase> ours;
    sqlite3* raw = nullptr;
};

void rawExec(sqlite3* connection, const char* sql);

} // namespace bench
