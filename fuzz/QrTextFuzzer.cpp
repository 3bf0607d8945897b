// Feeds any bytes, as the text the QR reader found in a clipboard picture, along the path that
// text takes: taken as a subscription address when it starts with "http", else sent whole to
// the share-link decoder, whose nodes are stored with their names cleaned. The address stored
// must be one http or https address on one line, without the mark that began the text; a
// stored name has no bidirectional marks.

#include "HandlerRows.h"
#include "SubscriptionLink.h"

#include "ShareLinkDecoder.h"

#include "BidiControls.h"

#include <QUrl>

#include <cstdint>
#include <cstdlib>

namespace {

void checkSubscriptionLink(const QString& link) {
    if (link.isEmpty() || link.contains(QLatin1Char('\n')) || link.startsWith(QChar(0xFEFF)) || link != link.trimmed())
        std::abort();
    const QUrl url(link, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        std::abort();
}

void checkName(const std::string& tag) {
    for (const QChar c : QString::fromStdString(tag))
        if (engine::isBidiControl(c)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // As the QR reader's result reaches the import.
    const QString text = QString::fromStdString(std::string(reinterpret_cast<const char*>(data), size));
    if (nodes::isSubscriptionText(text)) {
        if (const std::optional<QString> link = nodes::cleanSubscriptionLink(text)) checkSubscriptionLink(*link);
        return 0;
    }
    const QByteArray utf8 = text.toUtf8();
    x::api::DecodeResponse decoded;
    try {
        decoded = devcore::sharelinks::ShareLinkDecoder::decode(std::string_view(utf8.constData(), utf8.size()));
    } catch (const devcore::sharelinks::ReplyTooLarge&) {
        return 0;
    }
    for (const x::OutboundHandlerConfig& handler : decoded.handlers()) {
        x::HandlerConfig config;
        *config.mutable_outbound() = handler;
        db::cleanNodeNames(config);
        checkName(config.outbound().tag());
    }
    return 0;
}
