/*
 * Lists the wrong certificates a peer may show; the first two entries ignore the pinned pair, and
 * only the last is derived from it.
 */
#include "StrangerCertificates.h"

#include "TestCertificate.h"

namespace core_api::testing {

std::vector<StrangerCertificate> strangerCertificates() {
    return {
        {"none", [](const CertificatePair&) { return CertificatePair{}; }},
        {"self_signed", [](const CertificatePair&) { return makeSelfSignedCertificate("stranger"); }},
        {"same_names_new_key", [](const CertificatePair& pinned) { return reKeyed(pinned.certificatePem); }},
    };
}

} // namespace core_api::testing
