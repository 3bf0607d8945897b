#include "StreamSettings.h"

#include "LinkError.h"
#include "LinkText.h"

#include <algorithm>

namespace devcore::sharelinks {
namespace {

std::string paramOf(const LinkParams& params, std::string_view name) {
    const auto it = params.find(name);
    return it == params.end() ? std::string() : it->second;
}

// Header types other than none are settings of the core's own (packed Any): a node without
// them would reach the server in a form it does not expect.
void requirePlainHeader(const LinkParams& params, const std::string& transport) {
    const std::string header = LinkText::lowered(paramOf(params, "headerType"));
    if (!header.empty() && header != "none")
        throw LinkError(transport + " header type \"" + header + "\" is not supported");
}

void setProtocol(x::TransportConfig& transport, const LinkParams& params) {
    std::string type = LinkText::lowered(paramOf(params, "type"));
    if (type.empty()) type = "tcp";
    const std::string path = paramOf(params, "path");
    const std::string host = paramOf(params, "host");
    if (type == "tcp" || type == "raw") {
        requirePlainHeader(params, type);
        transport.mutable_tcp();
    } else if (type == "kcp" || type == "mkcp") {
        requirePlainHeader(params, type);
        transport.mutable_kcp()->set_seed(paramOf(params, "seed"));
    } else if (type == "ws" || type == "websocket") {
        transport.mutable_websocket()->set_path(path);
        transport.mutable_websocket()->set_host(host);
    } else if (type == "httpupgrade") {
        auto* settings = transport.mutable_httpupgrade()->mutable_config();
        settings->set_path(path);
        settings->set_host(host);
    } else if (type == "grpc" || type == "gun") {
        auto* grpc = transport.mutable_grpc();
        grpc->set_servicename(paramOf(params, "serviceName"));
        grpc->set_authority(paramOf(params, "authority"));
        grpc->set_multimode(LinkText::lowered(paramOf(params, "mode")) == "multi");
    } else if (type == "xhttp" || type == "splithttp") {
        auto* split = transport.mutable_splithttp();
        split->set_path(path);
        split->set_host(host);
        split->set_mode(paramOf(params, "mode"));
    } else {
        throw LinkError("transport \"" + type + "\" is not supported");
    }
}

void setSecurity(x::TransportConfig& transport, const LinkParams& params,
                 std::string_view defaultSecurity) {
    std::string security = LinkText::lowered(paramOf(params, "security"));
    if (security.empty()) security = defaultSecurity;
    // "peer" is an older name of the server name in Trojan links.
    std::string sni = paramOf(params, "sni");
    if (sni.empty()) sni = paramOf(params, "peer");
    if (security == "none") return;
    if (security == "tls") {
        auto* tls = transport.mutable_tls();
        tls->set_servername(sni);
        const std::string alpn = paramOf(params, "alpn");
        for (std::size_t start = 0; start <= alpn.size();) {
            const std::size_t comma = std::min(alpn.find(',', start), alpn.size());
            if (comma > start) tls->add_nextprotocol(alpn.substr(start, comma - start));
            start = comma + 1;
        }
        tls->set_imitate(paramOf(params, "fp"));
        tls->set_allowinsecure(flagOf(params, "allowInsecure") || flagOf(params, "insecure"));
    } else if (security == "reality") {
        auto* reality = transport.mutable_reality();
        reality->set_pbk(paramOf(params, "pbk"));
        if (reality->pbk().empty()) throw LinkError("reality without a public key (pbk)");
        reality->set_servername(sni);
        reality->set_fingerprint(paramOf(params, "fp"));
        reality->set_sid(paramOf(params, "sid"));
        reality->set_spiderx(paramOf(params, "spx"));
    } else {
        throw LinkError("security \"" + security + "\" is not supported");
    }
}

} // namespace

x::TransportConfig transportOf(const LinkParams& params, std::string_view defaultSecurity) {
    x::TransportConfig transport;
    setProtocol(transport, params);
    setSecurity(transport, params, defaultSecurity);
    return transport;
}

bool flagOf(const LinkParams& params, std::string_view name) {
    const std::string value = LinkText::lowered(paramOf(params, name));
    if (value == "1" || value == "true") return true;
    if (value.empty() || value == "0" || value == "false") return false;
    throw LinkError(std::string(name) + " \"" + value + "\" is neither 0 nor 1");
}

} // namespace devcore::sharelinks
