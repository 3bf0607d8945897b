/*
 * Declares the gRPC part of the transport editor, which loads from a stored message and writes its
 * result into a transport through the common sub-form interface.
 */
#pragma once

#include "TransportSubForm.h"

#include "x/transport/protocols/grpc/grpc.pb.h"

#include <QString>

namespace nodes {

// gRPC: the service name; the other settings stay as stored.
class GrpcTransportForm final : public TransportSubForm {
public:
    explicit GrpcTransportForm(const x::transport::protocols::grpc::GrpcConfig& initial);

    const QString& serviceName() const { return m_serviceName; }
    void setServiceName(QString text) { m_serviceName = std::move(text); }

    FieldErrors validate(const settings::AppLocalizations& texts) override;
    x::transport::protocols::grpc::GrpcConfig build() const;
    void buildInto(x::TransportConfig& transport) const override;

private:
    // The whole stored message, not just the name, so that build() can carry over the fields that
    // have no editor here.
    x::transport::protocols::grpc::GrpcConfig m_initial;
    QString m_serviceName;
};

} // namespace nodes
