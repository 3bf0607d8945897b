#include "DeepLink.h"

#include "Base64UrlPadded.h"

#include "AppError.h"
#include "BidiControls.h"

#include <QRegularExpression>
#include <QUrl>

#include <map>

namespace shell {
namespace {

struct LinkParts {
    QString scheme;
    QString host;
    QString path;
    QString query;
};

// A letter, then letters, digits, "+", "-" and ".": anything else before "://" (a "?" or a
// "/" of a link without its scheme) would take part of a query for the scheme.
bool isScheme(QStringView text) {
    const auto isLetter = [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    if (text.isEmpty() || !isLetter(text.front())) return false;
    for (const QChar c : text)
        if (!isLetter(c) && !(c >= u'0' && c <= u'9') && c != u'+' && c != u'-' && c != u'.') return false;
    return true;
}

std::optional<LinkParts> splitLink(const QString& link) {
    const qsizetype schemeEnd = link.indexOf(QStringLiteral("://"));
    if (schemeEnd <= 0 || !isScheme(QStringView(link).left(schemeEnd))) return std::nullopt;
    LinkParts parts;
    parts.scheme = link.left(schemeEnd).toLower();
    QString rest = link.mid(schemeEnd + 3);
    const qsizetype fragment = rest.indexOf(QLatin1Char('#'));
    if (fragment >= 0) rest.truncate(fragment);
    const qsizetype hostEnd = rest.indexOf(QRegularExpression(QStringLiteral("[/?]")));
    parts.host = (hostEnd < 0 ? rest : rest.left(hostEnd)).toLower();
    if (hostEnd < 0) return parts;
    rest = rest.mid(hostEnd);
    const qsizetype queryStart = rest.indexOf(QLatin1Char('?'));
    parts.path = queryStart < 0 ? rest : rest.left(queryStart);
    if (queryStart >= 0) parts.query = rest.mid(queryStart + 1);
    return parts;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Percent-decoding as UTF-8; a broken escape or bytes that are not UTF-8 fail the link.
QString percentDecode(const QString& text, bool plusIsSpace) {
    const QByteArray in = text.toUtf8();
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '+' && plusIsSpace) {
            out += ' ';
        } else if (c == '%') {
            const int high = i + 2 < in.size() ? hexValue(in[i + 1]) : -1;
            const int low = i + 2 < in.size() ? hexValue(in[i + 2]) : -1;
            if (high < 0 || low < 0) throw engine::AppError(QStringLiteral("Invalid percent encoding in link"));
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += c;
        }
    }
    return utf8Text(out);
}

// key=value pairs split at "&"; "+" is a space; a later key replaces an earlier one.
std::map<QString, QString> queryParameters(const QString& query) {
    std::map<QString, QString> out;
    for (const QString& element : query.split(QLatin1Char('&'))) {
        const qsizetype eq = element.indexOf(QLatin1Char('='));
        if (eq < 0) {
            if (!element.isEmpty()) out[percentDecode(element, true)] = QString();
        } else if (eq > 0) {
            out[percentDecode(element.left(eq), true)] = percentDecode(element.mid(eq + 1), true);
        }
    }
    return out;
}

// Bidirectional formatting marks reorder what the confirmation shows, as control characters
// hide parts of it.
bool isControl(QChar c) { return c.category() == QChar::Other_Control || engine::isBidiControl(c); }

bool hasControlOrSpace(const QString& text) {
    for (const QChar c : text)
        if (isControl(c) || c.isSpace()) return true;
    return false;
}

QString cleanedName(const QString& name) {
    QString out;
    for (const QChar c : name)
        if (!isControl(c)) out += c;
    out = out.trimmed();
    if (out.size() > kMaxSubscriptionNameLength) {
        // Cut between characters, never inside a surrogate pair, and trim what the cut leaves.
        qsizetype end = kMaxSubscriptionNameLength;
        if (out[end - 1].isHighSurrogate()) --end;
        out = out.left(end).trimmed();
    }
    return out;
}

DeepLinkAction subscription(const QString& name, const QString& rawUrl) {
    const QString url = rawUrl.trimmed();
    if (url.size() > kMaxSubscriptionUrlLength) return IgnoredLink{QStringLiteral("subscription address too long"), LinkRefusal::addressTooLong};
    if (url.isEmpty() || hasControlOrSpace(url))
        return IgnoredLink{QStringLiteral("subscription address is not a single address"), LinkRefusal::addressNotSingle};
    const QUrl parsed(url, QUrl::TolerantMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        parsed.host().isEmpty())
        return IgnoredLink{QStringLiteral("subscription address is not http or https"), LinkRefusal::addressNotWeb};
    return AddSubscriptionLink{cleanedName(name), url};
}

} // namespace

DeepLinkAction parseDeepLink(const QString& link) {
    if (link.size() > kMaxLinkLength) return IgnoredLink{QStringLiteral("link too long"), LinkRefusal::linkTooLong};
    const auto parts = splitLink(link);
    if (!parts || parts->scheme != QLatin1String(kUrlScheme)) return IgnoredLink{QStringLiteral("not an ombrix link")};

    if (parts->host == QLatin1String("add")) {
        static const QString prefix = QStringLiteral("/sub://");
        if (!parts->path.startsWith(prefix)) return IgnoredLink{QStringLiteral("add link without /sub://"), LinkRefusal::unknownRequest};
        const QString url = decodeBase64UrlPadded(parts->path.mid(prefix.size()));
        const auto query = queryParameters(parts->query);
        const auto remarks = query.find(QStringLiteral("remarks"));
        return subscription(remarks == query.end() ? QString() : remarks->second, url);
    }
    if (parts->host == QLatin1String("install-config")) {
        const auto query = queryParameters(parts->query);
        const auto url = query.find(QStringLiteral("url"));
        if (url == query.end()) return IgnoredLink{QStringLiteral("install-config link without url"), LinkRefusal::addressMissing};
        const auto name = query.find(QStringLiteral("name"));
        // Pages encode these twice, so they are decoded once more.
        return subscription(name == query.end() ? QString() : percentDecode(name->second, false),
                            percentDecode(url->second, false));
    }
    if (parts->host == QLatin1String("login-callback")) return LoginCallbackLink{link};
    return IgnoredLink{QStringLiteral("unknown link host"), LinkRefusal::unknownRequest};
}

QString describeLinkForLog(const QString& link) {
    const auto parts = splitLink(link.left(kMaxLinkLength));
    if (!parts) return QStringLiteral("(not a link)");
    return parts->scheme + QStringLiteral("://") + parts->host;
}

} // namespace shell
