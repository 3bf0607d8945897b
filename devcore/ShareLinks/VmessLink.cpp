#include "LinkSchemes.h"

#include "LinkError.h"
#include "LinkText.h"
#include "StreamSettings.h"

#include "x/proxy/proxy.pb.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace devcore::sharelinks {
namespace {

using nlohmann::json;

constexpr int kMaxJsonDepth = 16;

json vmessObjectOf(const std::string& text) {
    // The parser builds nothing deeper than the limit: it stops at the first level past it.
    const json::parser_callback_t depthLimit = [](int depth, json::parse_event_t event, json&) {
        const bool opens = event == json::parse_event_t::object_start ||
                           event == json::parse_event_t::array_start;
        if (opens && depth >= kMaxJsonDepth)
            throw LinkError("JSON deeper than " + std::to_string(kMaxJsonDepth) + " levels");
        return true;
    };
    json object;
    try {
        object = json::parse(text, depthLimit);
    } catch (const json::exception& error) {
        throw LinkError(std::string("not JSON: ") + error.what());
    }
    if (!object.is_object()) throw LinkError("the JSON is not an object");
    return object;
}

// A field as text: numbers and booleans as written in a query; absent or null is empty.
std::string vmessText(const json& object, const char* name) {
    const auto it = object.find(name);
    if (it == object.end() || it->is_null()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number_unsigned()) return std::to_string(it->get<std::uint64_t>());
    if (it->is_number_integer()) return std::to_string(it->get<std::int64_t>());
    if (it->is_boolean()) return it->get<bool>() ? "1" : "0";
    throw LinkError(std::string("field ") + name + " has the wrong type");
}

std::uint32_t alterIdOf(const std::string& text) {
    if (text.empty()) return 0;
    if (text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
        throw LinkError("aid \"" + text + "\" is not a count");
    const unsigned long long value = std::stoull(text);
    if (value > std::numeric_limits<std::uint32_t>::max())
        throw LinkError("aid " + text + " is too large");
    return static_cast<std::uint32_t>(value);
}

// The object's transport fields in the terms of a link query, so one rule serves both forms.
LinkParams vmessParams(const json& object) {
    LinkParams params;
    const std::string net = vmessText(object, "net");
    const std::string header = vmessText(object, "type");
    const std::string kind = LinkText::lowered(net);
    params["type"] = net;
    params["host"] = vmessText(object, "host");
    params["path"] = vmessText(object, "path");
    // The object reuses "host", "path" and "type": gRPC's authority, service name and mode, KCP's
    // seed, XHTTP's mode, QUIC's security and key; elsewhere "type" is the header type.
    if (kind == "grpc") {
        params["serviceName"] = params["path"];
        params["authority"] = params["host"];
        params["mode"] = header;
    } else if (kind == "xhttp" || kind == "splithttp") {
        params["mode"] = header;
    } else if (kind == "quic") {
        params["quicSecurity"] = params["host"];
        params["key"] = params["path"];
        params["headerType"] = header;
    } else {
        if (kind == "kcp" || kind == "mkcp") params["seed"] = params["path"];
        params["headerType"] = header;
    }
    params["security"] = vmessText(object, "tls");
    params["sni"] = vmessText(object, "sni");
    params["alpn"] = vmessText(object, "alpn");
    params["fp"] = vmessText(object, "fp");
    params["allowInsecure"] = vmessText(object, "allowInsecure");
    params["insecure"] = vmessText(object, "insecure");
    return params;
}

} // namespace

x::proxy::SecurityType vmessSecurityOf(const std::string& name) {
    const std::string lowered = LinkText::lowered(name);
    if (lowered.empty() || lowered == "auto") return x::proxy::SecurityType_AUTO;
    if (lowered == "aes-128-gcm") return x::proxy::SecurityType_AES128_GCM;
    if (lowered == "chacha20-poly1305") return x::proxy::SecurityType_CHACHA20_POLY1305;
    if (lowered == "none") return x::proxy::SecurityType_NONE;
    if (lowered == "zero") return x::proxy::SecurityType_ZERO;
    throw LinkError("vmess security \"" + name + "\" is not supported");
}

x::OutboundHandlerConfig decodeVmess(std::string_view line) {
    const std::string_view rest = line.substr(line.find("://") + 3);
    if (rest.find('@') != std::string_view::npos) return decodeVmessUrl(line);
    const auto decoded = LinkText::fromBase64(rest);
    if (!decoded) throw LinkError("vmess link is not Base64");
    // The name ("ps") may be in another encoding and is kept as best it can be; every other
    // value must have been UTF-8 as written.
    const bool repaired = !LinkText::isUtf8(*decoded);
    const json object = vmessObjectOf(repaired ? LinkText::asUtf8(*decoded) : *decoded);
    if (repaired) {
        for (const auto& [key, value] : object.items())
            if (key != "ps" && value.is_string() && value.get_ref<const std::string&>().find("\xEF\xBF\xBD") != std::string::npos)
                throw LinkError("vmess link is not valid UTF-8 once decoded");
    }

    x::proxy::VmessClientConfig vmess;
    vmess.set_id(vmessText(object, "id"));
    if (vmess.id().empty()) throw LinkError("vmess link without an id");
    vmess.set_alterid(alterIdOf(vmessText(object, "aid")));
    vmess.set_security(vmessSecurityOf(vmessText(object, "scy")));

    x::OutboundHandlerConfig handler;
    handler.set_tag(vmessText(object, "ps"));
    handler.set_address(checkedHost(vmessText(object, "add")));
    handler.set_port(LinkText::port(vmessText(object, "port")));
    *handler.mutable_transport() = transportOf(vmessParams(object), "none");
    handler.mutable_protocol()->PackFrom(vmess);
    return handler;
}

} // namespace devcore::sharelinks
