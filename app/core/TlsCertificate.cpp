/*
 * Opens the core library for one call that generates a certificate, and hands a certificate's two
 * fields on unchanged as a channel identity.
 */
#include "TlsCertificate.h"

#include "CoreLibrary.h"
#include "CoreLibraryBindings.h"

namespace core {

QCoro::Task<x::tls::Certificate> generateTlsCertificate(const CoreLibraryLoader& loader) {
    CoreLibraryBindings bindings(loader.load());
    co_return bindings.generateTls();
}

core_api::CertificatePair clientCertificateCredentials(const x::tls::Certificate& certificate) {
    return core_api::CertificatePair{certificate.certificate(), certificate.key()};
}

} // namespace core
