#include "HostKeyMismatch.h"

#include "AppError.h"
#include "FailureText.h"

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

settings::FailureText serverFailure(const QString& coreText, const settings::AppLocalizations& texts,
                                    std::optional<int> rpcCode) {
    const auto mismatch = hostKeyMismatchOf(settings::bareReason(coreText));
    if (!mismatch) return settings::explainFailure(texts, coreText, rpcCode);
    return {texts
                .text(QStringLiteral("服务器的主机密钥与固定的公钥不同（服务器：%1，固定：%2）。"
                                     "如果服务器重装过，请在服务器的设置中清除固定的公钥；否则请不要连接。"),
                      QStringLiteral("The server's host key differs from the pinned one (server: %1, pinned: %2). "
                                     "If the server was reinstalled, clear the pinned key in the server's settings; "
                                     "otherwise do not connect."))
                .arg(mismatch->serverFingerprint, mismatch->pinnedFingerprint),
            QString()};
}

bool isServerReachedFailure(const QString& coreText) {
    const QString bare = settings::bareReason(coreText);
    return bare.startsWith(QLatin1String("cannot read the server's")) ||
           bare.startsWith(QLatin1String("reading the server's load failed")) ||
           bare.contains(QLatin1String("SFTP"));
}

bool isLoginRefusedFailure(const QString& coreText) {
    return settings::bareReason(coreText).startsWith(QLatin1String("authentication failed"));
}

QString serverErrorText(const QString& coreText, const settings::AppLocalizations& texts) {
    return settings::failureMessage(texts, QString(), serverFailure(coreText, texts));
}

QString serverFailureText(const settings::AppLocalizations& texts, const QString& lead, const engine::AppError& error) {
    return settings::failureMessage(texts, lead, serverFailure(error.text(), texts, error.code()));
}

} // namespace servers

