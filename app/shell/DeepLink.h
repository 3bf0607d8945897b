#pragma once

#include <QString>

#include <variant>

namespace shell {

inline constexpr char kUrlScheme[] = "ombrix";

struct AddSubscriptionLink {
    QString name;
    QString url;
    bool operator==(const AddSubscriptionLink&) const = default;
};

struct LoginCallbackLink {
    QString link;
    bool operator==(const LoginCallbackLink&) const = default;
};

// Why a link was not used, as the user is told it; a link that is not ours says nothing.
enum class LinkRefusal {
    silent,
    unknownRequest,    // an ombrix link that asks for nothing this version does
    addressMissing,    // an install link that names no address
    addressNotSingle,  // the address holds a control character, a line break or a space
    addressNotWeb,     // not http or https with a host (file://, javascript:, ...)
    addressTooLong,
    linkTooLong,
    undecodable,       // a broken escape, Base64 or text that is not UTF-8
};

// A link that asks for nothing this program does, with why (for the log) and what the user is
// told.
struct IgnoredLink {
    QString reason;
    LinkRefusal refusal = LinkRefusal::silent;
    bool operator==(const IgnoredLink&) const = default;
};

using DeepLinkAction = std::variant<IgnoredLink, AddSubscriptionLink, LoginCallbackLink>;

// Limits on what a web page may hand us through a link.
inline constexpr qsizetype kMaxLinkLength = 16 * 1024;
inline constexpr qsizetype kMaxSubscriptionUrlLength = 8 * 1024;
inline constexpr qsizetype kMaxSubscriptionNameLength = 256;

// Reads an ombrix link: "add" (Base64url address after "/sub://", optional remarks) and
// "install-config" (url, optional name, both percent-decoded once more) become a subscription
// to add, "login-callback" the sign-in's return. A subscription address must be http or https
// with a host and without control or bidirectional formatting characters; those characters leave
// the name and long names are cut. Throws AppError when a payload does not decode (bytes that
// are not UTF-8 included).
DeepLinkAction parseDeepLink(const QString& link);

// What may be logged of a link: scheme and host, never its query (it can carry a sign-in code
// or a subscription token).
QString describeLinkForLog(const QString& link);

} // namespace shell
