/*
 * Holds the fixed names by which outbounds, DNS servers, sets and inbounds are looked up. They are
 * matched as exact text, also against stored rows, so changing a spelling here cuts the link to
 * data saved under the old one.
 */
#pragma once

namespace core::names {

// Names that the builder, the routing pages and the core agree on. UTF-8.
inline constexpr char kDirectOutbound[] = "direct";
inline constexpr char kDnsOutbound[] = "dns";
inline constexpr char kProxySelector[] = "代理";

inline constexpr char kFakeDnsServer[] = "Fake DNS Server";
inline constexpr char kDefaultProxyDnsServer[] = "Default Proxy DNS Server";
inline constexpr char kDefaultDirectDnsServer[] = "Default Direct DNS Server";

inline constexpr char kInternalProxySet[] = "__internal_proxy__";
inline constexpr char kCustomDirectSet[] = "自定义直连";
inline constexpr char kCustomProxySet[] = "自定义代理";
inline constexpr char kBlackListProxySet[] = "黑名单代理";
inline constexpr char kWhiteListDirectSet[] = "白名单直连";
inline constexpr char kWhiteListProxySet[] = "白名单代理";
inline constexpr char kProxyAllDirectSet[] = "全局直连";
inline constexpr char kProxyAllProxySet[] = "全局代理";
// The same text as kProxySelector. The two stay apart only by where they are looked up, such as
// the apps or the handler_selectors table.
inline constexpr char kProxyAppSet[] = "代理";
inline constexpr char kDirectAppSet[] = "直连";

inline constexpr char kTunInbound[] = "tun";
inline constexpr char kInternalDnsProxyInbound[] = "internal-dns-proxy";
inline constexpr char kInternalDnsDirectInbound[] = "internal-dns-direct";

} // namespace core::names
