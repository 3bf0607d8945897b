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

// Nodes as a few large subscriptions give them, each with its test results: 40 % VLESS (REALITY
// or TLS over RAW, WebSocket or XHTTP), 25 % VMess over WebSocket with TLS, 15 % Shadowsocks,
// 10 % Trojan, 10 % Hysteria2 on port ranges, shuffled; 60 % with a country; ok from -2 to 2,
// ping and speed set; names in CJK with emoji, 5 % of 200 characters and a few with angle
// brackets. The same nodes on every call. In MixedNodes.cpp, for the programs that use them.
std::vector<db::OutboundHandler> makeMixedNodes(int count);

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
