/*
 * Carries out the guard's filter steps with Windows Filtering Platform calls, translating the
 * guard's specs into the platform's records. A caller opens a session, whose engine handle travels
 * as an integer, and hands it to the transaction, provider, sublayer and filter calls until
 * closeSession. The class keeps no state of its own, so the order of steps and the clean-up rest
 * with the caller. Session, transaction and add calls return a Windows error code, zero for
 * success, which failureText can put into words.
 */
#include "win32/WfpFilterPlatform.h"

#include "guard/DnsGuardEngine.h"
#include "win32/WideText.h"

#include <winsock2.h>
#include <windows.h>
#include <fwpmu.h>
#include <rpc.h>

namespace platform::win32 {

using guard::ConditionField;

namespace {

// Not in mingw-w64's headers; the documented values.
constexpr UINT32 kSessionFlagDynamic = 0x00000001;
// The two layers where outgoing connections are authorised, one per IP version. A filter belongs
// to a single layer, so covering both versions takes two filters.
constexpr GUID kLayerAleAuthConnectV4{0xc38d57d1, 0x05a7, 0x4c33, {0x90, 0x4f, 0x7f, 0xbc, 0xee, 0xe6, 0x0e, 0x82}};
constexpr GUID kLayerAleAuthConnectV6{0x4a72393b, 0x319f, 0x44bc, {0x84, 0xc3, 0xba, 0x54, 0xdc, 0xb3, 0xb6, 0xb4}};
constexpr GUID kConditionIpRemotePort{0xc35a604d, 0xd22b, 0x4e1a, {0x91, 0xb4, 0x68, 0xf6, 0x74, 0xee, 0x67, 0x4b}};
constexpr GUID kConditionAleAppId{0xd78e1e87, 0x8644, 0x4ea5, {0x94, 0x37, 0xd8, 0x09, 0xec, 0xef, 0xc9, 0x71}};
constexpr GUID kConditionLocalInterfaceIndex{0x667fd755, 0xd695, 0x434a, {0x8a, 0xf5, 0xd3, 0x83, 0x5a, 0x12, 0x59, 0xbc}};
constexpr GUID kConditionFlags{0x632ce23b, 0x5167, 0x435c, {0x86, 0xd7, 0xe9, 0x03, 0x68, 0x4a, 0xa8, 0x0c}};

FWP_MATCH_TYPE matchTypeOf(guard::MatchType match) {
    switch (match) {
    case guard::MatchType::Equal: return FWP_MATCH_EQUAL;
    case guard::MatchType::NotEqual: return FWP_MATCH_NOT_EQUAL;
    case guard::MatchType::FlagsNoneSet: return FWP_MATCH_FLAGS_NONE_SET;
    }
    // A value that matches none of the cases above is treated as equality.
    return FWP_MATCH_EQUAL;
}

// Reverses the cast in openDynamicSession, going through uintptr_t because a pointer and an
// integer of another width do not convert directly.
HANDLE engineOf(guard::FilterPlatform::Session session) { return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(session)); }

GUID guidOf(const guard::Guid& key) {
    GUID guid{key.data1, key.data2, key.data3, {}};
    for (std::size_t i = 0; i < key.data4.size(); ++i) guid.Data4[i] = key.data4[i];
    return guid;
}

// Texts are the program's own constants; one that does not convert is an empty name.
std::wstring wide(const std::string& text) { return fromUtf8(text).value_or(std::wstring()); }

} // namespace

std::uint32_t WfpFilterPlatform::openDynamicSession(const guard::SessionSpec& spec, Session& session) {
    // The record takes a bare, non-const pointer to the name, so the string has to be a local that
    // outlives the call; the other add methods do the same.
    std::wstring name = wide(spec.displayName);
    FWPM_SESSION0 settings{};
    settings.displayData.name = name.data();
    settings.flags = spec.isDynamic ? kSessionFlagDynamic : 0;
    // How long this session waits to begin a transaction; zero selects the platform's default.
    settings.txnWaitTimeoutInMSec = spec.transactionWaitMs;
    HANDLE engine = nullptr;
    const DWORD code = ::FwpmEngineOpen0(nullptr, RPC_C_AUTHN_DEFAULT, nullptr, &settings, &engine);
    // The caller's session is written on success only, so after a failure it still holds its
    // earlier value.
    if (code == ERROR_SUCCESS) session = static_cast<Session>(reinterpret_cast<std::uintptr_t>(engine));
    return code;
}

std::uint32_t WfpFilterPlatform::beginTransaction(Session session) {
    return ::FwpmTransactionBegin0(engineOf(session), 0);
}

std::uint32_t WfpFilterPlatform::addProvider(Session session, const guard::ProviderSpec& provider) {
    std::wstring name = wide(provider.displayName);
    FWPM_PROVIDER0 record{};
    record.providerKey = guidOf(provider.key);
    record.displayData.name = name.data();
    return ::FwpmProviderAdd0(engineOf(session), &record, nullptr);
}

std::uint32_t WfpFilterPlatform::addSublayer(Session session, const guard::SublayerSpec& sublayer) {
    std::wstring name = wide(sublayer.displayName);
    GUID providerKey = guidOf(sublayer.providerKey);
    FWPM_SUBLAYER0 record{};
    record.subLayerKey = guidOf(sublayer.key);
    record.displayData.name = name.data();
    // The record keeps just the address of the provider's key, hence the local copy.
    record.providerKey = &providerKey;
    record.weight = sublayer.weight;
    return ::FwpmSubLayerAdd0(engineOf(session), &record, nullptr);
}

std::uint32_t WfpFilterPlatform::commitTransaction(Session session) {
    return ::FwpmTransactionCommit0(engineOf(session));
}

// The buffer grows until the path fits: a cut path would name another file.
std::uint32_t WfpFilterPlatform::executablePath(std::string& path) {
    std::wstring buffer(260, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return ::GetLastError();
        // A cut path returns the full buffer size, so equality does not count as a fit. A
        // 300-character path returns 260 at first, the buffer grows to 520, the next call returns
        // 300 and the buffer is trimmed to that.
        if (length < buffer.size()) {
            buffer.resize(length);
            break;
        }
        // Sizes double from 260 to 33280, the first at or above 32768; a path that does not fit
        // there ends the loop with an error.
        if (buffer.size() >= 32768) return ERROR_INSUFFICIENT_BUFFER;
        buffer.resize(buffer.size() * 2);
    }
    const std::optional<std::string> text = toUtf8(buffer);
    if (!text || text->empty()) return ERROR_BAD_PATHNAME;
    path = *text;
    return ERROR_SUCCESS;
}

std::uint32_t WfpFilterPlatform::appIdFromFileName(const std::string& path, std::vector<std::uint8_t>& appId) {
    const std::optional<std::wstring> widePath = fromUtf8(path);
    if (!widePath || widePath->empty()) return ERROR_BAD_PATHNAME;
    FWP_BYTE_BLOB* blob = nullptr;
    const DWORD code = ::FwpmGetAppIdFromFileName0(widePath->c_str(), &blob);
    if (code != ERROR_SUCCESS) return code;
    // The platform allocated the blob, so its bytes are copied out before FwpmFreeMemory0 releases
    // it.
    if (blob && blob->data) appId.assign(blob->data, blob->data + blob->size);
    ::FwpmFreeMemory0(reinterpret_cast<void**>(&blob));
    return appId.empty() ? static_cast<DWORD>(ERROR_BAD_PATHNAME) : static_cast<DWORD>(ERROR_SUCCESS);
}

// Turns one guard filter into one blocking platform filter. The record and its conditions hold
// bare pointers to the texts, provider key, program id and condition array, so all of these live
// in locals of this method until the add call returns.
std::uint32_t WfpFilterPlatform::addFilter(Session session, const guard::FilterSpec& filter) {
    std::wstring name = wide(filter.displayName);
    std::wstring description = wide(filter.description);
    GUID providerKey = guidOf(filter.providerKey);
    std::vector<std::uint8_t> appId;
    FWP_BYTE_BLOB appIdBlob{};
    // The platform requires conditions on different fields to match together, while several on the
    // same field are alternatives. With no conditions at all, the filter blocks everything in its
    // layer.
    std::vector<FWPM_FILTER_CONDITION0> conditions(filter.conditions.size());
    for (std::size_t i = 0; i < filter.conditions.size(); ++i) {
        const guard::FilterCondition& condition = filter.conditions[i];
        FWPM_FILTER_CONDITION0& out = conditions[i];
        out.matchType = matchTypeOf(condition.match);
        switch (condition.field) {
        case ConditionField::IpRemotePort:
            out.fieldKey = kConditionIpRemotePort;
            out.conditionValue.type = FWP_UINT16;
            // The field decides which alternative is read. A spec whose value has another type
            // makes std::get throw instead of producing an error code.
            out.conditionValue.uint16 = std::get<std::uint16_t>(condition.value);
            break;
        case ConditionField::LocalInterfaceIndex:
            out.fieldKey = kConditionLocalInterfaceIndex;
            out.conditionValue.type = FWP_UINT32;
            out.conditionValue.uint32 = std::get<std::uint32_t>(condition.value);
            break;
        case ConditionField::Flags:
            out.fieldKey = kConditionFlags;
            out.conditionValue.type = FWP_UINT32;
            out.conditionValue.uint32 = std::get<std::uint32_t>(condition.value);
            break;
        case ConditionField::AleAppId:
            // The condition points to appIdBlob, which points to appId, and there is one of each
            // per filter: a filter may therefore carry at most one program condition.
            appId = std::get<std::vector<std::uint8_t>>(condition.value);
            appIdBlob.size = static_cast<UINT32>(appId.size());
            appIdBlob.data = appId.data();
            out.fieldKey = kConditionAleAppId;
            out.conditionValue.type = FWP_BYTE_BLOB_TYPE;
            out.conditionValue.byteBlob = &appIdBlob;
            break;
        }
    }
    FWPM_FILTER0 record{};
    record.displayData.name = name.data();
    record.displayData.description = description.data();
    record.providerKey = &providerKey;
    // Any layer other than the IPv4 one is taken as IPv6.
    record.layerKey = filter.layer == guard::FilterLayer::AleAuthConnectV4 ? kLayerAleAuthConnectV4 : kLayerAleAuthConnectV6;
    record.subLayerKey = guidOf(filter.sublayerKey);
    // An empty weight lets the platform derive one from the filter's conditions.
    record.weight.type = FWP_EMPTY;
    record.numFilterConditions = static_cast<UINT32>(conditions.size());
    record.filterCondition = conditions.data();
    record.action.type = FWP_ACTION_BLOCK;
    return ::FwpmFilterAdd0(engineOf(session), &record, nullptr, nullptr);
}

// Closing also aborts a transaction that was begun but not committed.
void WfpFilterPlatform::closeSession(Session session) { ::FwpmEngineClose0(engineOf(session)); }

bool WfpFilterPlatform::isAlreadyExists(std::uint32_t code) const {
    // The platform's constant is a signed HRESULT, so it is cast to compare as the same 32
    // unsigned bits.
    return code == static_cast<std::uint32_t>(FWP_E_ALREADY_EXISTS);
}

std::string WfpFilterPlatform::failureText(guard::FilterStep step, std::uint32_t code) {
    return std::string(guard::fwpmStepName(step)) + systemErrorText(code);
}

} // namespace platform::win32
