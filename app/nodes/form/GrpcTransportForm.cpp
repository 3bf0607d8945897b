/*
 * Edits the service name as text and, on build, sets it on a copy of the stored gRPC message.
 */
#include "GrpcTransportForm.h"

#include "x/handler.pb.h"

namespace nodes {

GrpcTransportForm::GrpcTransportForm(const x::transport::protocols::grpc::GrpcConfig& initial)
    : m_initial(initial), m_serviceName(QString::fromStdString(initial.servicename())) {}

// Any service name is accepted, also an empty one, so this part never blocks a save.
FieldErrors GrpcTransportForm::validate(const settings::AppLocalizations&) { return {}; }

x::transport::protocols::grpc::GrpcConfig GrpcTransportForm::build() const {
    x::transport::protocols::grpc::GrpcConfig built = m_initial;
    built.set_servicename(m_serviceName.toStdString());
    return built;
}

void GrpcTransportForm::buildInto(x::TransportConfig& transport) const { *transport.mutable_grpc() = build(); }

} // namespace nodes
