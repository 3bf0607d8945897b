#pragma once

#include "ChannelFactory.h"

#include <functional>
#include <ostream>
#include <vector>

namespace core_api::testing {

// One kind of peer that holds something other than the pinned certificate, for the tests of
// both ends: the core's servers must refuse such a client, the client such a server.
struct StrangerCertificate {
    const char* name;
    // The stranger's pair, made from the pinned certificate; an empty pair is no certificate.
    std::function<CertificatePair(const CertificatePair& pinned)> make;
};

inline void PrintTo(const StrangerCertificate& stranger, std::ostream* os) { *os << stranger.name; }

// none, self_signed (a name of its own, valid for 127.0.0.1), same_names_new_key (the pinned
// certificate re-signed with a fresh key).
std::vector<StrangerCertificate> strangerCertificates();

} // namespace core_api::testing
