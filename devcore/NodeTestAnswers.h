#pragma once

#include "x/api/api.grpc.pb.h"

namespace devcore {

class Controls;
struct HandlerTarget;

// How the development core answers the node tests (HandlerUsable, SpeedTest): by the tests'
// scripts, keyed by the handler's tag or address:port, else by a probe of the node's address.
class NodeTestAnswers {
public:
    explicit NodeTestAnswers(const Controls& controls);

    grpc::Status usable(grpc::ServerContext& context, const x::HandlerConfig& handler,
                        x::api::HandlerUsableResponse& reply) const;
    grpc::Status speedTest(grpc::ServerContext& context, const x::api::SpeedTestRequest& request,
                           grpc::ServerWriter<x::api::SpeedTestResponse>& writer) const;

private:
    x::api::HandlerUsableResponse probe(const HandlerTarget& target) const;

    const Controls& m_controls;
};

} // namespace devcore
