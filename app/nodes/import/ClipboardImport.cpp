/*
 * Gets node text from the clipboard and hands it to importNodesFromText. Clipboard text comes
 * first; when it is empty, the picture's bytes go through readImage and decodeQrFromImage instead.
 * A path that yields no text ends in fail, which replaces the progress message with the reason, so
 * the coroutine then simply returns.
 */
#include "ClipboardImport.h"

#include "QrImages.h"

#include "AppError.h"
#include "Clipboard.h"
#include "Log.h"

namespace nodes {

namespace {

using TextOf = QString (*)(const settings::AppLocalizations&);

void fail(ImportFeedback& feedback, TextOf text) {
    feedback.dismissMessage();  // the progress message goes with the outcome
    if (const auto texts = feedback.localizations()) feedback.showMessage(text(*texts), kImportMessageDuration);
}

// The text of the clipboard's QR code; none after a message that says why there is none.
std::optional<QString> textOfPicture(const platform::Clipboard& clipboard, ImportFeedback& feedback) {
    const QByteArray bytes = clipboard.imageBytes();
    if (bytes.isEmpty()) {
        fail(feedback, clipboardEmptyText);
        return std::nullopt;
    }
    const std::optional<QImage> image = readImage(bytes);
    if (!image) {
        fail(feedback, qrDecodeFailedText);
        return std::nullopt;
    }
    try {
        // A picture without a QR code comes back as an exception. Catching it here turns it into
        // an empty result like the other failures, with the detail kept for the debug log.
        return decodeQrFromImage(*image);
    } catch (const engine::AppError& e) {
        engine::logDebug(QStringLiteral("decodeQrFromImage error: ") + e.text());
    }
    fail(feedback, noQrCodeText);
    return std::nullopt;
}

} // namespace

QCoro::Task<> addNodesFromClipboardOrQr(const platform::Clipboard& clipboard, ImportServices services) {
    if (const auto texts = services.feedback.localizations())
        services.feedback.showProgress(gettingNodesText(*texts), kImportProgressDuration);
    QString text = clipboard.text();
    if (text.isEmpty()) {
        std::optional<QString> decoded = textOfPicture(clipboard, services.feedback);
        if (!decoded) co_return;
        text = std::move(*decoded);
    }
    // Text of spaces alone passes the isEmpty test above, so no picture is tried for it and it
    // stops here, as does a QR code whose text is blank.
    if (text.trimmed().isEmpty()) {
        fail(services.feedback, clipboardEmptyText);
        co_return;
    }
    co_await importNodesFromText(std::move(text), services);
}

} // namespace nodes
