#pragma once

#include "x/api/api.pb.h"
#include "x/handler.pb.h"

#include <memory>
#include <string>
#include <vector>

namespace core {

// The handlers field of a DownloadRequest as it goes on the wire. A start fetches both geo
// files, each over two mirrors, through the same nodes: encoded once, the list is shared by
// every request instead of being held as tens of thousands of messages per request.
using EncodedNodes = std::shared_ptr<const std::string>;

// Nodes added one at a time, each encoded as it comes.
class NodeEncoder {
public:
    void add(const x::HandlerConfig& node);
    // The encoding so far; the encoder is left empty.
    EncodedNodes finish();

private:
    std::string m_bytes;
};

EncodedNodes encodeNodes(const std::vector<x::HandlerConfig>& nodes);

// One download through the user's nodes: the core fetches url and writes it to dest.
struct NodeDownload {
    std::string url;
    std::string dest;
    EncodedNodes nodes;

    // The two fields encoded: the start of the request, which the shared nodes follow.
    std::string head() const;
    // The whole DownloadRequest encoded: the two fields, then the shared nodes.
    std::string wire() const;
    // The request decoded, for cores that read the message itself.
    x::api::DownloadRequest message() const;
};

} // namespace core
