#pragma once

#include "x/handler.pb.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace devcore {

// The subscriptions and their nodes in the client's database file, written as the core writes
// them. The connection has foreign keys on, so removed nodes take their relations with them,
// and a busy timeout, so it waits for the client's own connection instead of failing.
// Throws std::runtime_error with SQLite's text.
class SubscriptionStore {
public:
    struct Link {
        std::int64_t id = 0;
        std::string link;
    };

    explicit SubscriptionStore(const std::string& path);
    ~SubscriptionStore();
    SubscriptionStore(const SubscriptionStore&) = delete;
    SubscriptionStore& operator=(const SubscriptionStore&) = delete;

    // Every subscription, or the one with that id (none when it does not exist).
    std::vector<Link> links(std::optional<std::int64_t> id);
    // Hands each node to be written on to the store as it comes.
    using NodeSink = std::function<void(const x::OutboundHandlerConfig& node)>;
    using NodeSource = std::function<void(const NodeSink& sink)>;
    // In one transaction, as source hands the new nodes on: a stored node of the subscription
    // that a new one equals stays as it is (its id, test results, selection and relations), the
    // other new ones are inserted, the stored ones no new one equals are deleted, and both update
    // times set to now (seconds). Nodes are equal when their configurations serialise to the
    // same bytes; a list holding a node twice keeps two rows. Returns the number of new nodes;
    // when there are none, or source throws, nothing changes.
    std::size_t updateNodes(std::int64_t id, const NodeSource& source, std::int64_t now);
    // A failed run: only last_update changes, the nodes stay.
    void markAttempt(std::int64_t id, std::int64_t now);

private:
    struct Close { void operator()(sqlite3* db) const; };
    void exec(const char* sql);

    std::unique_ptr<sqlite3, Close> m_db;
};

} // namespace devcore
