#pragma once

#include "LinkUrl.h"

#include "x/handler.pb.h"

#include <string_view>

namespace devcore::sharelinks {

// The transport and security of a link from its parameters: "type" (tcp, kcp, ws, http or h2,
// quic, grpc, httpupgrade, xhttp or splithttp; tcp when absent) with that transport's path, host
// (HTTP/2: a comma-separated list), serviceName, authority, mode, seed, quicSecurity, key and
// headerType (KCP and QUIC: see PacketHeader.h), and "security" (none, tls or reality; the
// scheme's default when absent) with sni, alpn, fp, allowInsecure, pbk, sid and spx. Throws
// LinkError for a transport, header type or security it cannot express.
x::TransportConfig transportOf(const LinkParams& params, std::string_view defaultSecurity);

// "1" or "true" and "0", "false" or nothing, in any case; throws LinkError otherwise.
bool flagOf(const LinkParams& params, std::string_view name);

} // namespace devcore::sharelinks
