/*
 * Recognises and cleans subscription links typed or pasted by the user. Both checks first skip the
 * same leading marks and blanks; the first only looks at the prefix, while the second parses the
 * whole URL and may still refuse it.
 */
#include "SubscriptionLink.h"

#include "AppLocalizations.h"

#include <QUrl>

namespace nodes {

namespace {

constexpr QChar kByteOrderMark(0xFEFF);

QStringView withoutMarkAndLeadingBlanks(QStringView text) {
    qsizetype start = 0;
    while (start < text.size() && (text[start] == kByteOrderMark || text[start].isSpace())) ++start;
    return text.mid(start);
}

} // namespace

bool isSubscriptionText(const QString& text) {
    return withoutMarkAndLeadingBlanks(text).startsWith(QLatin1String("http"), Qt::CaseSensitive);
}

std::optional<QString> cleanSubscriptionLink(const QString& text) {
    QStringView rest = withoutMarkAndLeadingBlanks(text);
    // Leading line breaks are already gone, so this ends the first line that has text; trimming
    // then drops a carriage return left before the break.
    const qsizetype lineEnd = rest.indexOf(QLatin1Char('\n'));
    if (lineEnd >= 0) rest = rest.left(lineEnd);
    const QString link = rest.trimmed().toString();
    if (link.isEmpty()) return std::nullopt;
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
    // Upper-case schemes pass here, though isSubscriptionText refuses them.
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return std::nullopt;
    return link;
}

QString invalidSubscriptionAddressText(const settings::AppLocalizations& texts) {
    return texts.text(QStringLiteral("订阅地址无效"), QStringLiteral("Invalid subscription address"));
}

} // namespace nodes
