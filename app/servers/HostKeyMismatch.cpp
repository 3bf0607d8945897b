#include "HostKeyMismatch.h"

#include "AppLocalizations.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace servers {

QString sshFingerprint(const QByteArray& blob) {
    const QByteArray digest = QCryptographicHash::hash(blob, QCryptographicHash::Sha256);
    return QStringLiteral("SHA256:") + QString::fromLatin1(digest.toBase64(QByteArray::OmitTrailingEquals));
}

std::optional<HostKeyMismatch> hostKeyMismatchOf(const QString& coreText) {
    static const QRegularExpression mismatch(QStringLiteral(
        "^host key mismatch: the server's host key is (SHA256:[A-Za-z0-9+/]+), the pinned one is (SHA256:[A-Za-z0-9+/]+)$"));
    const QRegularExpressionMatch match = mismatch.match(coreText);
    if (!match.hasMatch()) return std::nullopt;
    return HostKeyMismatch{match.captured(1), match.captured(2)};
}

QString serverErrorText(const QString& coreText, const settings::AppLocalizations& texts) {
    const auto mismatch = hostKeyMismatchOf(coreText);
    if (!mismatch) return coreText;
    return texts
        .text(QStringLiteral("服务器的主机密钥与固定的公钥不同(服务器: %1, 固定: %2)。"
                             "如果服务器重装过,请在服务器的设置中清除固定的公钥。"),
              QStringLiteral("The server's host key differs from the pinned one (server: %1, pinned: %2). "
                             "If the server was reinstalled, clear the pinned key in the server's settings."))
        .arg(mismatch->serverFingerprint, mismatch->pinnedFingerprint);
}

} // namespace servers
