#pragma once

#include "StrangerCertificates.h"

#include "x/tls/tls.pb.h"

#include <vector>

namespace devcore::tests {

// The clients that a server of the development core, pinned to one generated certificate,
// must refuse: every kind of stranger the client's own tests use, and a certificate that the
// library generated but was not given to pin.
std::vector<core_api::testing::StrangerCertificate> strangerClients();

core_api::CertificatePair pairOf(const x::tls::Certificate& certificate);

} // namespace devcore::tests
