#pragma once

#include "ChannelFactory.h"

#include <grpcpp/support/status.h>

#include <QtGlobal>

#include <memory>
#include <string>
#include <vector>

namespace core_api::testing {

// How the fake core answers calls on one method path.
struct Script {
    std::vector<std::string> replies;        // encoded messages, sent in order
    grpc::Status status = grpc::Status::OK;  // ends the call after the replies
    bool hold = false;  // after the replies, wait for releaseHeld() or a cancel
};

struct RecordedCall {
    std::string path;
    std::string request;  // the request bytes as received
};

// A gRPC server on 127.0.0.1 that speaks every method of both services as raw bytes: it
// records each call's path and request, and answers as scripted (one empty reply by default).
// Like the core, it presents the generated certificate and requires a client certificate that
// verifies against the trusted one; given an empty pair, it speaks without TLS.
class FakeCore {
public:
    FakeCore(const CertificatePair& serverPair, const std::string& trustedClientCertificatePem);
    ~FakeCore();
    FakeCore(const FakeCore&) = delete;
    FakeCore& operator=(const FakeCore&) = delete;

    quint16 port() const { return m_port; }

    void script(const std::string& path, Script script);
    std::vector<RecordedCall> calls() const;
    int heldCalls() const;
    int cancelledCalls() const;
    // Ends every held call with its scripted status.
    void releaseHeld();

    struct State;

private:
    std::unique_ptr<State> m_state;
    quint16 m_port = 0;
};

} // namespace core_api::testing
