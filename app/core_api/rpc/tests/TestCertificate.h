#pragma once

#include "ChannelFactory.h"

namespace core_api::testing {

// A fresh self-signed EC P-256 pair for 127.0.0.1 and localhost, as the core library makes
// them. Made at test time so that no private key is kept in the repository.
CertificatePair makeTestCertificate();

} // namespace core_api::testing
