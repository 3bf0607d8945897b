#pragma once

#include <nlohmann/json_fwd.hpp>

namespace google::protobuf {
class Message;
}

namespace devcore {

// A message as JSON for the journal and the state, with every secret taken out: passwords,
// user ids, private keys, upload bodies and signatures, server configuration files and the
// contents of packed protocol configurations (only their type URL is kept). Bytes are base64.
// A repeated field longer than kListItemsShown becomes {"count": n, "first": [...]}: a download
// through 20,000 nodes must not cost the journal a copy of every node.
class MessageJson {
public:
    static constexpr int kListItemsShown = 16;
    static nlohmann::json redacted(const google::protobuf::Message& message);
    // The {"count", "first"} form of a list of `count` items whose first ones are `first`.
    static nlohmann::json shortenedList(int count, nlohmann::json first);
};

} // namespace devcore
