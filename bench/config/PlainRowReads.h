#pragma once

#include <QString>

#include <cstddef>
#include <memory>

struct sqlite3;

namespace bench {

// How many rows of each kind one read yielded.
struct BuildRowCounts {
    std::size_t nodes = 0;
    std::size_t selectors = 0;
    std::size_t domains = 0;
};

// The rows one configuration build over the fixture needs, read with plain sqlite3 calls on a
// connection of its own and parsed with protobuf alone: the route mode, then what its rules
// name (the domain set with its domains, each node, each stored selector with its relation rows
// and landing node), each row once, in one read transaction, on the calling thread. The parsed
// messages are kept until the read ends, as a built configuration keeps them.
class PlainRowReader {
public:
    explicit PlainRowReader(const QString& databaseFile);
    ~PlainRowReader();
    PlainRowReader(const PlainRowReader&) = delete;
    PlainRowReader& operator=(const PlainRowReader&) = delete;

    BuildRowCounts read();

private:
    struct Close {
        void operator()(sqlite3* connection) const;
    };
    std::unique_ptr<sqlite3, Close> m_connection;
};

} // namespace bench
