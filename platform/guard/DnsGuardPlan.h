#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace platform::guard {

// A GUID in its documented field layout, so both the Filtering Platform and the tests read it.
struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};
    bool operator==(const Guid&) const = default;
};

enum class FilterLayer { AleAuthConnectV4, AleAuthConnectV6 };
enum class ConditionField { IpRemotePort, AleAppId, LocalInterfaceIndex, Flags };
// FlagsNoneSet: none of the value's flag bits is set on the connection.
enum class MatchType { Equal, NotEqual, FlagsNoneSet };
enum class FilterAction { Block };

// The value of a condition: a port (16 bits), an interface index (32 bits) or a byte blob.
using ConditionValue = std::variant<std::uint16_t, std::uint32_t, std::vector<std::uint8_t>>;

struct FilterCondition {
    ConditionField field;
    MatchType match;
    ConditionValue value;
    bool operator==(const FilterCondition&) const = default;
};

struct SessionSpec {
    std::string displayName;
    bool isDynamic = true;
    // Bounded, so a transaction held elsewhere on the machine cannot freeze the window.
    std::uint32_t transactionWaitMs = 5000;
    bool operator==(const SessionSpec&) const = default;
};

struct ProviderSpec {
    Guid key;
    std::string displayName;
    bool operator==(const ProviderSpec&) const = default;
};

struct SublayerSpec {
    Guid key;
    std::string displayName;
    Guid providerKey;
    std::uint16_t weight = 0;
    bool operator==(const SublayerSpec&) const = default;
};

struct FilterSpec {
    std::string displayName;
    std::string description;
    Guid providerKey;
    FilterLayer layer = FilterLayer::AleAuthConnectV4;
    Guid sublayerKey;
    bool isWeightEmpty = true;  // the system assigns the weight
    std::vector<FilterCondition> conditions;  // all must hold
    FilterAction action = FilterAction::Block;
    bool operator==(const FilterSpec&) const = default;
};

// The session and the objects it holds before any filter is added.
struct DnsGuardObjects {
    SessionSpec session;
    ProviderSpec provider;
    SublayerSpec sublayer;
    bool operator==(const DnsGuardObjects&) const = default;
};

// Everything the guard puts into the system, as plain data.
struct DnsGuardPlan {
    DnsGuardObjects objects;
    std::vector<FilterSpec> filters;
    bool operator==(const DnsGuardPlan&) const = default;
};

inline constexpr Guid kDnsGuardProviderKey{0xF8645546, 0xE91B, 0x414A, {0x9D, 0xEE, 0x88, 0xA6, 0x7B, 0x87, 0xEA, 0x91}};
// The connection's flag of a loopback destination (FWP_CONDITION_FLAG_IS_LOOPBACK).
inline constexpr std::uint32_t kConditionFlagIsLoopback = 0x00000001;

inline constexpr Guid kDnsGuardSublayerKey{0x3582102E, 0xBE36, 0x4181, {0x8E, 0x44, 0x92, 0xD9, 0x5C, 0xC7, 0xE7, 0xB0}};

DnsGuardObjects dnsGuardObjects();
// The IPv4 and the IPv6 block filter: port 53, not the program itself, not the given interface,
// not loopback (a local stub resolver serves every program and sends nothing out itself).
std::vector<FilterSpec> dnsGuardFilters(const std::vector<std::uint8_t>& ownAppId, std::uint32_t interfaceIndex);
DnsGuardPlan makeDnsGuardPlan(const std::vector<std::uint8_t>& ownAppId, std::uint32_t interfaceIndex);

} // namespace platform::guard
