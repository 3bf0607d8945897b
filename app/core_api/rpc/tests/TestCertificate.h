#pragma once

#include "ChannelFactory.h"

#include <string>

namespace core_api::testing {

// A fresh self-signed EC P-256 pair for 127.0.0.1 and localhost, as the core library makes
// them. Made at test time so that no private key is kept in the repository.
CertificatePair makeTestCertificate();

// The same under a name of its own; it still names 127.0.0.1 and localhost, so a peer refuses
// it for whom it is, not for where it is.
CertificatePair makeSelfSignedCertificate(const std::string& commonName);

// A forgery of the certificate: its names, serial, validity and extensions, on a fresh key.
CertificatePair reKeyed(const std::string& certificatePem);

} // namespace core_api::testing
