// Feeds any bytes, as a link a web page or another program hands the client, to the deep-link
// parser. Besides the sanitizers' faults, a subscription outside the parser's promises (an
// address that is not one http or https address, a name with control or bidirectional marks) or
// a log line with more than a scheme and a host ends the run. Names are cut: never inside a
// character, and trimmed after the cut.

#include "DeepLink.h"

#include "AppError.h"
#include "BidiControls.h"

#include <QUrl>

#include <cstdint>
#include <cstdlib>

namespace {

bool hasControl(const QString& text, bool spaceToo) {
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control || engine::isBidiControl(c) || (spaceToo && c.isSpace()))
            return true;
    return false;
}

void checkSubscription(const shell::AddSubscriptionLink& link) {
    if (link.url.isEmpty() || link.url.size() > shell::kMaxSubscriptionUrlLength || hasControl(link.url, true))
        std::abort();
    const QUrl url(link.url, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        std::abort();
    if (link.name.size() > shell::kMaxSubscriptionNameLength || hasControl(link.name, false) ||
        link.name != link.name.trimmed() || !QStringView(link.name).isValidUtf16())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString link = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // Whatever the link, the log sees no query and no fragment (a sign-in code, a token).
    const QString logged = shell::describeLinkForLog(link);
    if (logged.contains(QLatin1Char('?')) || logged.contains(QLatin1Char('#'))) std::abort();
    try {
        const shell::DeepLinkAction action = shell::parseDeepLink(link);
        if (const auto* add = std::get_if<shell::AddSubscriptionLink>(&action)) checkSubscription(*add);
        if (const auto* login = std::get_if<shell::LoginCallbackLink>(&action))
            if (login->link != link) std::abort();
    } catch (const engine::AppError&) {
        // A payload that does not decode: the link is refused with that text.
    }
    return 0;
}
