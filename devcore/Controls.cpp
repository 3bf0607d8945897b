/*
 * Turns JSON patches into typed settings and answers queries about them. apply() copies the
 * current values, edits the copy key by key with the helpers below and moves it back only when the
 * whole patch has passed, so a bad patch changes nothing. Settings that a patch does not name
 * stay, which lets patches build on each other until clear() brings back the defaults. Getters
 * return copies under the same mutex; takeFailure() and takeExitDuringStop() also use up what they
 * return.
 */
#include "Controls.h"

#include <nlohmann/json.hpp>

#include <array>
#include <algorithm>
#include <initializer_list>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace devcore {
namespace {

using nlohmann::json;

// Names that failures and delays may be set for: the exports and every RPC of both services.
constexpr std::array<std::string_view, 40> knownNames = {
    "Start", "Stop", "StartApiServer", "StopApiServer", "GenerateTls", "FreeString", "FreeBytes",
    // x.api.Api
    "UpdateYxStatus", "DefaultNICHasGlobalV6", "Download", "ProcessGeoFiles", "HandlerUsable",
    "UpdateSubscription", "UploadLog", "GeoIP", "MonitorServer", "GetServerPublicKey",
    "ServerAction", "Deploy", "GenerateCert", "SpeedTest", "Decode",
    // x.clientgrpc.ClientService
    "NotifyHandlerChange", "UpdateGeo", "Communicate", "AddGeoDomain", "SetSubscriptionInterval",
    "SetAutoSubscriptionUpdate", "RemoveGeoDomain", "ChangeSelector", "UpdateSelectorBalancer",
    "UpdateSelectorFilter", "RemoveInbound", "AddInbound", "SwitchFakeDns", "ChangeRoutingMode",
    "ToggleLogAppId", "ToggleUserLog", "UserLogStream", "SetOutboundHandlerSpeed"};

// The position is the numeric gRPC code, from OK at 0 to UNAUTHENTICATED at 16, so parseCode()
// depends on the order and on there being no gaps.
constexpr std::array<std::string_view, 17> codeNames = {
    "OK", "CANCELLED", "UNKNOWN", "INVALID_ARGUMENT", "DEADLINE_EXCEEDED", "NOT_FOUND",
    "ALREADY_EXISTS", "PERMISSION_DENIED", "RESOURCE_EXHAUSTED", "FAILED_PRECONDITION", "ABORTED",
    "OUT_OF_RANGE", "UNIMPLEMENTED", "INTERNAL", "UNAVAILABLE", "DATA_LOSS", "UNAUTHENTICATED"};

// Marked noreturn so that functions with a result, such as parseCode() and typed(), can end in it.
[[noreturn]] void bad(const std::string& what) {
    throw std::invalid_argument("devcore controls: " + what);
}

// Without this a misspelt name would be stored and never match a call.
void requireKnownName(const std::string& name) {
    if (std::find(knownNames.begin(), knownNames.end(), name) == knownNames.end())
        bad("unknown export or RPC \"" + name + "\"");
}

// Returns its argument so that the check can sit in a loop header. The reference is to the
// caller's own value, which has to live as long as the loop.
const json& requireObject(const json& value, const std::string& what) {
    if (!value.is_object()) bad(what + " must be an object");
    return value;
}

// Takes a number or a name: 5 and "NOT_FOUND" both give 5. OK is refused in either form, since a
// failure must carry an error; 17 and unknown names end in bad() as well.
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

// Turns the JSON library's exception into the one from bad(), with the setting named, so a wrong
// type is reported like the other faults of a patch.
template <typename T>
T typed(const json& value, const std::string& what) {
    try {
        return value.get<T>();
    } catch (const json::exception&) {
        bad(what + " has the wrong type");
    }
}

// Entries of node-test scripts name only known fields: a misspelt one would go unnoticed.
void requireFields(const json& entry, std::initializer_list<std::string_view> fields,
                   const std::string& what) {
    for (const auto& [field, value] : entry.items())
        if (std::find(fields.begin(), fields.end(), field) == fields.end())
            bad(what + " has no field \"" + field + "\"");
}

// An absent field gives 0, so scripts without delayMs have no delay.
std::chrono::milliseconds millisecondsOf(const json& entry, const char* field,
                                         const std::string& what) {
    const int ms = typed<int>(entry.value(field, json(0)), std::string(field) + " of " + what);
    if (ms < 0) bad(std::string(field) + " of " + what + " must not be negative");
    return std::chrono::milliseconds(ms);
}

// Both fields may be left out: the code then keeps the default of InjectedFailure, and the message
// names the script it came from.
InjectedFailure scriptedError(const json& entry, const std::string& what) {
    requireObject(entry, "error of " + what);
    requireFields(entry, {"code", "message"}, "error of " + what);
    InjectedFailure failure;
    if (entry.contains("code")) failure.code = parseCode(entry["code"], what);
    failure.message = typed<std::string>(entry.value("message", json("scripted error of " + what)),
                                         "error message of " + what);
    return failure;
}

UsableScript usableScriptOf(const json& entry, const std::string& key) {
    const std::string what = "handlerUsable " + key;
    requireObject(entry, what);
    requireFields(entry, {"ping", "ip", "delayMs", "never", "error"}, what);
    UsableScript script;
    // One of the two fields is enough to make a reply: {"ping": 80} gives 80 with an empty ip, and
    // an ip alone gives ping -1. With neither, reply stays unset, so a script can hold just a
    // delay or an error.
    if (entry.contains("ping") || entry.contains("ip"))
        script.reply = UsableReply{typed<int>(entry.value("ping", json(-1)), "ping of " + key),
                                   typed<std::string>(entry.value("ip", json("")), "ip of " + key)};
    if (entry.contains("error")) script.failure = scriptedError(entry["error"], what);
    script.delay = millisecondsOf(entry, "delayMs", what);
    script.never = typed<bool>(entry.value("never", json(false)), "never of " + what);
    return script;
}

UsableProbe usableProbeOf(const json& entry) {
    const std::string what = "handlerUsableProbe";
    requireObject(entry, what);
    requireFields(entry, {"mode", "timeoutMs"}, what);
    UsableProbe probe;
    // The probe is built afresh, not merged with the earlier one: a patch with only timeoutMs also
    // puts the mode back to connect.
    const auto mode = typed<std::string>(entry.value("mode", json("connect")), "mode of " + what);
    if (mode != "connect" && mode != "firstByte")
        bad("mode of " + what + " must be \"connect\" or \"firstByte\"");
    probe.firstByte = mode == "firstByte";
    // Read only when present, because millisecondsOf() would turn an absent field into 0 and
    // overwrite the default of UsableProbe.
    if (entry.contains("timeoutMs")) probe.timeout = millisecondsOf(entry, "timeoutMs", what);
    return probe;
}

SpeedScript speedScriptOf(const json& entry, const std::string& key) {
    const std::string what = "speedTest " + key;
    SpeedScript script;
    // Short form: a bare 500 sets down to 500 and leaves the other fields at their defaults.
    if (entry.is_number()) {
        script.down = typed<int>(entry, "speed of " + key);
        return script;
    }
    // Not left to requireObject(), whose message would hide that a number is accepted too.
    if (!entry.is_object()) bad(what + " must be a number or an object");
    requireFields(entry, {"down", "tag", "delayMs", "omit", "error"}, what);
    if (entry.contains("down")) script.down = typed<int>(entry["down"], "down of " + what);
    if (entry.contains("tag")) script.tag = typed<std::string>(entry["tag"], "tag of " + what);
    if (entry.contains("error")) script.failure = scriptedError(entry["error"], what);
    script.delay = millisecondsOf(entry, "delayMs", what);
    script.omit = typed<bool>(entry.value("omit", json(false)), "omit of " + what);
    return script;
}

DecodeScript decodeScriptOf(const json& entry) {
    const std::string what = "decode";
    requireObject(entry, what);
    requireFields(entry, {"delayMs", "never", "error"}, what);
    DecodeScript script;
    if (entry.contains("error")) script.failure = scriptedError(entry["error"], what);
    script.delay = millisecondsOf(entry, "delayMs", what);
    script.never = typed<bool>(entry.value("never", json(false)), "never of " + what);
    return script;
}

} // namespace

// Throws std::invalid_argument for text that is not JSON and for bad content. Null removes a
// handlerUsable or speedTest entry and unsets geoipMaxCountries, decode, monitorIntervalMs,
// uploadLogKey and systemResolver; elsewhere it is refused as a wrong type.
void Controls::apply(const std::string& jsonText) {
    json patch;
    try {
        patch = json::parse(jsonText);
    } catch (const json::parse_error& error) {
        bad(std::string("not JSON: ") + error.what());
    }
    requireObject(patch, "the configuration");

    // Held from the copy to the move at the end. Otherwise two patches at once could start from
    // the same values and one would be lost, or a failure used up in between would come back.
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
                // A count of 0 removes the failure, which is how a patch takes back a single one.
                // Any other count replaces the entry whole, so a count that was partly used starts
                // again.
                if (failure.remaining == 0) next.failures.erase(name);
                else next.failures[name] = failure;
            }
        } else if (key == "delaysMs") {
            for (const auto& [name, ms] : requireObject(value, key).items()) {
                requireKnownName(name);
                // Setting 0 has the same effect as no entry, as delay() returns 0 for both.
                next.delays[name] = std::chrono::milliseconds(typed<int>(ms, "delay of " + name));
            }
        } else if (key == "hasGlobalV6") {
            next.hasGlobalV6 = typed<bool>(value, key);
        } else if (key == "geoip") {
            // Addresses merge one by one. An empty country has the same effect as no entry, since
            // country() returns an empty string for both.
            for (const auto& [ip, code] : requireObject(value, key).items())
                next.geoip[ip] = typed<std::string>(code, "country of " + ip);
        } else if (key == "downloads") {
            for (const auto& [url, content] : requireObject(value, key).items())
                next.downloads[url] = typed<std::string>(content, "download of " + url);
        } else if (key == "handlerUsable") {
            for (const auto& [handler, entry] : requireObject(value, key).items()) {
                // An object replaces the handler's earlier script whole; fields it leaves out go
                // back to their defaults.
                if (entry.is_null()) next.handlerUsable.erase(handler);
                else next.handlerUsable[handler] = usableScriptOf(entry, handler);
            }
        } else if (key == "handlerUsableProbe") {
            next.usableProbe = usableProbeOf(value);
        } else if (key == "speedTest") {
            for (const auto& [handler, entry] : requireObject(value, key).items()) {
                if (entry.is_null()) next.speeds.erase(handler);
                else next.speeds[handler] = speedScriptOf(entry, handler);
            }
        } else if (key == "geoipMaxCountries") {
            // Null means unset and is kept apart from 0, which is stored as a limit of its own.
            if (value.is_null()) {
                next.geoipMaxCountries.reset();
            } else {
                const int limit = typed<int>(value, key);
                // Has to come before the cast, which would turn -1 into a huge size_t.
                if (limit < 0) bad(key + " must not be negative");
                next.geoipMaxCountries = static_cast<std::size_t>(limit);
            }
        } else if (key == "decode") {
            if (value.is_null()) next.decode.reset();
            else next.decode = decodeScriptOf(value);
        } else if (key == "strictReferences") {
            next.strictReferences = typed<bool>(value, key);
        } else if (key == "checkWintun") {
            next.checkWintun = typed<bool>(value, key);
        } else if (key == "subscriptionTimeoutMs") {
            const int ms = typed<int>(value, key);
            // Zero is refused here, unlike in the delays of scripts.
            if (ms <= 0) bad(key + " must be positive");
            next.subscriptionTimeout = std::chrono::milliseconds(ms);
        } else if (key == "monitorIntervalMs") {
            if (value.is_null()) {
                next.monitorInterval.reset();
            } else {
                const int ms = typed<int>(value, key);
                if (ms <= 0) bad(key + " must be positive");
                next.monitorInterval = std::chrono::milliseconds(ms);
            }
        } else if (key == "exitDuringStop") {
            next.exitDuringStop = typed<std::string>(value, key);
        } else if (key == "uploadLogKey") {
            if (value.is_null()) next.uploadLogKey.reset();
            else next.uploadLogKey = typed<std::string>(value, key);
        } else if (key == "tunAdapter") {
            next.tunAdapter = typed<bool>(value, key);
        } else if (key == "systemResolver") {
            if (value.is_null()) {
                next.systemResolver.reset();
            } else {
                // Either step can fail: the text may not split into host and port, or the host may
                // not be numeric. Both end in the same message, and a host name is not looked up.
                const auto hostPort = splitHostPort(typed<std::string>(value, key));
                const auto address = hostPort ? SocketAddress::numeric(hostPort->host, hostPort->port) : std::nullopt;
                if (!address) bad(key + " must be a numeric host:port");
                next.systemResolver = *address;
            }
        } else {
            // Fails the whole patch, including the keys already handled, so a misspelt setting
            // cannot pass unnoticed.
            bad("unknown key \"" + key + "\"");
        }
    }
    // Reached only when every key has passed; readers see all the edits at once.
    m_values = std::move(next);
}

// Also drops failures that still had calls left and an exitDuringStop not yet taken.
void Controls::clear() {
    std::lock_guard lock(m_mutex);
    m_values = Values{};
}

// Finding the failure and counting it down happen under one lock, so calls at the same time cannot
// take more than the count allows.
std::optional<InjectedFailure> Controls::takeFailure(const std::string& name) {
    std::lock_guard lock(m_mutex);
    const auto it = m_values.failures.find(name);
    if (it == m_values.failures.end()) return std::nullopt;
    // Copied first, because the erase below destroys the entry.
    InjectedFailure failure = it->second.failure;
    // With 2 remaining, the first call leaves 1, the second reaches 0 and erases the entry, and
    // the third finds nothing. A negative count skips the countdown and lasts until it is replaced
    // or cleared.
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

// Nullopt means that no content was set for the url, which differs from content set to an empty
// string.
std::optional<std::string> Controls::download(const std::string& url) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_values.downloads.find(url);
    if (it == m_values.downloads.end()) return std::nullopt;
    return it->second;
}

// Reading does not use the script up, unlike takeFailure(): the same one answers until a patch
// changes it.
std::optional<UsableScript> Controls::handlerUsable(const std::string& key) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_values.handlerUsable.find(key);
    if (it == m_values.handlerUsable.end()) return std::nullopt;
    return it->second;
}

UsableProbe Controls::usableProbe() const {
    std::lock_guard lock(m_mutex);
    return m_values.usableProbe;
}

std::optional<SpeedScript> Controls::speed(const std::string& key) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_values.speeds.find(key);
    if (it == m_values.speeds.end()) return std::nullopt;
    return it->second;
}

// Nullopt is no limit; callers must not treat it as 0.
std::optional<std::size_t> Controls::geoipMaxCountries() const {
    std::lock_guard lock(m_mutex);
    return m_values.geoipMaxCountries;
}

std::optional<DecodeScript> Controls::decode() const {
    std::lock_guard lock(m_mutex);
    return m_values.decode;
}

bool Controls::strictReferences() const {
    std::lock_guard lock(m_mutex);
    return m_values.strictReferences;
}

std::chrono::milliseconds Controls::subscriptionTimeout() const {
    std::lock_guard lock(m_mutex);
    return m_values.subscriptionTimeout;
}

std::optional<std::chrono::milliseconds> Controls::monitorInterval() const {
    std::lock_guard lock(m_mutex);
    return m_values.monitorInterval;
}

bool Controls::checkWintun() const {
    std::lock_guard lock(m_mutex);
    return m_values.checkWintun;
}

std::optional<std::string> Controls::takeExitDuringStop() {
    std::lock_guard lock(m_mutex);
    // Reads and empties in one step under the lock, so of several callers just one gets the value;
    // later ones get nullopt until a patch sets it again.
    return std::exchange(m_values.exitDuringStop, std::nullopt);
}

std::optional<std::string> Controls::uploadLogKey() const {
    std::lock_guard lock(m_mutex);
    return m_values.uploadLogKey;
}

bool Controls::tunAdapter() const {
    std::lock_guard lock(m_mutex);
    return m_values.tunAdapter;
}

// Already parsed by apply(), so callers get a numeric address or nullopt, never text they would
// have to check.
std::optional<SocketAddress> Controls::systemResolver() const {
    std::lock_guard lock(m_mutex);
    return m_values.systemResolver;
}

} // namespace devcore
