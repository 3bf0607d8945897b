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

namespace {

// The core's own words for what failed; the system's reason after them stays as it came.
struct CoreFailure {
    const char* core;
    const char* zh;
    const char* en;
};
constexpr CoreFailure kCoreFailures[] = {
    {"cannot connect to the server", "无法连接到服务器", "Cannot connect to the server"},
    {"login failed", "登录失败", "Login failed"},
    {"no host key from the server", "服务器没有发来主机密钥", "The server sent no host key"},
    {"cannot open a channel", "无法打开SSH通道", "Cannot open an SSH channel"},
    {"cannot run a command", "无法在服务器上运行命令", "Cannot run a command on the server"},
    {"invalid SSH setting", "SSH设置无效", "Invalid SSH setting"},
};

QString localisedCoreFailure(const QString& coreText, const settings::AppLocalizations& texts) {
    for (const CoreFailure& failure : kCoreFailures) {
        const QString core = QString::fromUtf8(failure.core);
        if (!coreText.startsWith(core)) continue;
        const QString rest = coreText.mid(core.size());
        if (!rest.isEmpty() && !rest.startsWith(QLatin1Char(':'))) continue;
        const QString shown = texts.text(QString::fromUtf8(failure.zh), QString::fromUtf8(failure.en));
        return rest.isEmpty() ? shown : shown + (texts.isChinese() ? QStringLiteral("：") : QStringLiteral(": ")) +
                                            rest.mid(1).trimmed();
    }
    return coreText;
}

} // namespace

QString serverErrorText(const QString& coreText, const settings::AppLocalizations& texts) {
    const auto mismatch = hostKeyMismatchOf(coreText);
    if (!mismatch) return localisedCoreFailure(coreText, texts);
    return texts
        .text(QStringLiteral("服务器的主机密钥与固定的公钥不同(服务器: %1, 固定: %2)。"
                             "如果服务器重装过,请在服务器的设置中清除固定的公钥。"),
              QStringLiteral("The server's host key differs from the pinned one (server: %1, pinned: %2). "
                             "If the server was reinstalled, clear the pinned key in the server's settings."))
        .arg(mismatch->serverFingerprint, mismatch->pinnedFingerprint);
}

} // namespace servers
