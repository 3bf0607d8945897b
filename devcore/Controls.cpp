#include "Controls.h"

#include <nlohmann/json.hpp>

#include <array>
#include <algorithm>
#include <stdexcept>
#include <string_view>

namespace devcore {
namespace {

using nlohmann::json;

// Names that failures and delays may be set for: the exports and every RPC of both services.
constexpr std::array<std::string_view, 39> knownNames = {
    "Start", "Stop", "StartApiServer", "GenerateTls", "FreeString", "FreeBytes",
    // x.api.Api
    "UpdateYxStatus", "DefaultNICHasGlobalV6", "Download", "ProcessGeoFiles", "HandlerUsable",
    "UpdateSubscription", "UploadLog", "GeoIP", "MonitorServer", "GetServerPublicKey",
    "ServerAction", "Deploy", "GenerateCert", "SpeedTest", "Decode",
    // x.clientgrpc.ClientService
    "NotifyHandlerChange", "UpdateGeo", "Communicate", "AddGeoDomain", "SetSubscriptionInterval",
    "SetAutoSubscriptionUpdate", "RemoveGeoDomain", "ChangeSelector", "UpdateSelectorBalancer",
    "UpdateSelectorFilter", "RemoveInbound", "AddInbound", "SwitchFakeDns", "ChangeRoutingMode",
    "ToggleLogAppId", "ToggleUserLog", "UserLogStream", "SetOutboundHandlerSpeed"};

constexpr std::array<std::string_view, 17> codeNames = {
    "OK", "CANCELLED", "UNKNOWN", "INVALID_ARGUMENT", "DEADLINE_EXCEEDED", "NOT_FOUND",
    "ALREADY_EXISTS", "PERMISSION_DENIED", "RESOURCE_EXHAUSTED", "FAILED_PRECONDITION", "ABORTED",
    "OUT_OF_RANGE", "UNIMPLEMENTED", "INTERNAL", "UNAVAILABLE", "DATA_LOSS", "UNAUTHENTICATED"};

[[noreturn]] void bad(const std::string& what) {
    throw std::invalid_argument("devcore controls: " + what);
}

void requireKnownName(const std::string& name) {
    if (std::find(knownNames.begin(), knownNames.end(), name) == knownNames.end())
        bad("unknown export or RPC \"" + name + "\"");
}

const json& requireObject(const json& value, const std::string& what) {
    if (!value.is_object()) bad(what + " must be an object");
    return value;
}

int parseCode(const json& value, const std::string& name) {
    if (value.is_number_integer()) {
        const int code = value.get<int>();
        if (code > 0 && code < static_cast<int>(codeNames.size())) return code;
    } else if (value.is_string()) {
        const auto it = std::find(codeNames.begin(), codeNames.end(), value.get<std::string>());
        if (it != codeNames.end() && it != codeNames.begin())
            return static_cast<int>(it - codeNames.begin());
    }
    bad("failure code of " + name + " must be a gRPC error code");
}

template <typename T>
T typed(const json& value, const std::string& what) {
    try {
        return value.get<T>();
    } catch (const json::exception&) {
        bad(what + " has the wrong type");
    }
}

} // namespace

void Controls::apply(const std::string& jsonText) {
    json patch;
    try {
        patch = json::parse(jsonText);
    } catch (const json::parse_error& error) {
        bad(std::string("not JSON: ") + error.what());
    }
    requireObject(patch, "the configuration");

    std::lock_guard lock(m_mutex);
    Values next = m_values;
    for (const auto& [key, value] : patch.items()) {
        if (key == "failures") {
            for (const auto& [name, entry] : requireObject(value, key).items()) {
                requireKnownName(name);
                requireObject(entry, "failure of " + name);
                Failure failure;
                if (entry.contains("code")) failure.failure.code = parseCode(entry["code"], name);
                failure.failure.message = entry.contains("message")
                    ? typed<std::string>(entry["message"], "failure message of " + name)
                    : "injected failure of " + name;
                if (entry.contains("count"))
                    failure.remaining = typed<int>(entry["count"], "failure count of " + name);
                if (failure.remaining == 0) next.failures.erase(name);
                else next.failures[name] = failure;
            }
        } else if (key == "delaysMs") {
            for (const auto& [name, ms] : requireObject(value, key).items()) {
                requireKnownName(name);
                next.delays[name] = std::chrono::milliseconds(typed<int>(ms, "delay of " + name));
            }
        } else if (key == "hasGlobalV6") {
            next.hasGlobalV6 = typed<bool>(value, key);
        } else if (key == "geoip") {
            for (const auto& [ip, code] : requireObject(value, key).items())
                next.geoip[ip] = typed<std::string>(code, "country of " + ip);
        } else if (key == "downloads") {
            for (const auto& [url, content] : requireObject(value, key).items())
                next.downloads[url] = typed<std::string>(content, "download of " + url);
        } else if (key == "handlerUsable") {
            for (const auto& [handler, reply] : requireObject(value, key).items()) {
                requireObject(reply, "handlerUsable of " + handler);
                UsableReply usable;
                usable.ping = typed<int>(reply.value("ping", json(-1)), "ping of " + handler);
                usable.ip = typed<std::string>(reply.value("ip", json("")), "ip of " + handler);
                next.handlerUsable[handler] = usable;
            }
        } else if (key == "speedTest") {
            for (const auto& [tag, down] : requireObject(value, key).items())
                next.speeds[tag] = typed<int>(down, "speed of " + tag);
        } else if (key == "strictReferences") {
            next.strictReferences = typed<bool>(value, key);
        } else if (key == "checkWintun") {
            next.checkWintun = typed<bool>(value, key);
        } else {
            bad("unknown key \"" + key + "\"");
        }
    }
    m_values = std::move(next);
}

void Controls::clear() {
    std::lock_guard lock(m_mutex);
    m_values = Values{};
}

std::optional<InjectedFailure> Controls::takeFailure(const std::string& name) {
    std::lock_guard lock(m_mutex);
    const auto it = m_values.failures.find(name);
    if (it == m_values.failures.end()) return std::nullopt;
    InjectedFailure failure = it->second.failure;
    if (it->second.remaining > 0 && --it->second.remaining == 0) m_values.failures.erase(it);
    return failure;
}

std::chrono::milliseconds Controls::delay(const std::string& name) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_values.delays.find(name);
    return it == m_values.delays.end() ? std::chrono::milliseconds(0) : it->second;
}

bool Controls::hasGlobalV6() const {
    std::lock_guard lock(m_mutex);
    return m_values.hasGlobalV6;
}

std::string Controls::country(const std::string& ip) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_values.geoip.find(ip);
    return it == m_values.geoip.end() ? std::string() : it->second;
}

std::optional<std::string> Controls::download(const std::string& url) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_values.downloads.find(url);
    if (it == m_values.downloads.end()) return std::nullopt;
    return it->second;
}

std::optional<UsableReply> Controls::handlerUsable(const std::string& key) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_values.handlerUsable.find(key);
    if (it == m_values.handlerUsable.end()) return std::nullopt;
    return it->second;
}

std::optional<int> Controls::speed(const std::string& tag) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_values.speeds.find(tag);
    if (it == m_values.speeds.end()) return std::nullopt;
    return it->second;
}

bool Controls::strictReferences() const {
    std::lock_guard lock(m_mutex);
    return m_values.strictReferences;
}

bool Controls::checkWintun() const {
    std::lock_guard lock(m_mutex);
    return m_values.checkWintun;
}

} // namespace devcore
