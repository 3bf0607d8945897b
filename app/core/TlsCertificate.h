#pragma once

#include "ChannelFactory.h"

#include "x/tls/tls.pb.h"

#include <QCoroTask>

namespace core {

class CoreLibraryLoader;

// A new certificate from the core library (GenerateTls); fails with the library's text. The
// native call runs on the calling thread.
QCoro::Task<x::tls::Certificate> generateTlsCertificate(const CoreLibraryLoader& loader);

// The channel identity and only trusted root made from a generated certificate.
core_api::CertificatePair clientCertificateCredentials(const x::tls::Certificate& certificate);

} // namespace core
