/*
 * Extends the shared list of certificates that a pinned server must refuse, and converts the
 * library's certificate message into the pair type used by that list.
 */
#include "StrangerClients.h"

#include "DevcoreLibrary.h"

namespace devcore::tests {

std::vector<core_api::testing::StrangerCertificate> strangerClients() {
    auto clients = core_api::testing::strangerCertificates();
    // The pair handed in is ignored; each call generates a new one.
    clients.push_back({"other_generated", [](const core_api::CertificatePair&) {
                           return pairOf(CoreLibrary::get().generateTls());
                       }});
    return clients;
}

core_api::CertificatePair pairOf(const x::tls::Certificate& certificate) {
    return {certificate.certificate(), certificate.key()};
}

} // namespace devcore::tests
