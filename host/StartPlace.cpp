#include "StartPlace.h"

#include <sys/un.h>

namespace host {

namespace {

bool isUtf8(const QByteArray& bytes) { return QString::fromUtf8(bytes).toUtf8() == bytes; }

} // namespace

std::optional<UnusableStartPlace> unusableStartPlace(const QByteArray& home, const QString& instanceSocket) {
    if (!isUtf8(home)) {
        return UnusableStartPlace{
            QStringLiteral("HOME is not UTF-8: ") + QString::fromUtf8(home),
            {QStringLiteral("主文件夹的路径（HOME）不是有效的 UTF-8 文本，Ombrix 无法找到它的配置文件夹。请将 HOME "
                            "设为 UTF-8 路径后重新启动 Ombrix。"),
             QStringLiteral("The home folder's path (HOME) is not valid UTF-8 text, so Ombrix cannot find its "
                            "profile. Set HOME to a UTF-8 path and start Ombrix again.")}};
    }
    // A socket's path ends with its NUL within sun_path.
    constexpr qsizetype kMaxSocketPath = sizeof(sockaddr_un::sun_path) - 1;
    const qsizetype length = instanceSocket.toUtf8().size();
    if (length <= kMaxSocketPath) return std::nullopt;
    const QString zh = QStringLiteral("运行时文件夹（XDG_RUNTIME_DIR）的路径太长：Ombrix 的套接字路径 %1 有 %2 "
                                      "字节，最多只能有 %3 字节。请将 XDG_RUNTIME_DIR 设为更短的路径后重新启动 Ombrix。");
    const QString en = QStringLiteral("The runtime folder's path (XDG_RUNTIME_DIR) is too long: Ombrix's socket %1 "
                                      "would take %2 bytes, and at most %3 fit. Set XDG_RUNTIME_DIR to a shorter path "
                                      "and start Ombrix again.");
    const QString reason = QStringLiteral("XDG_RUNTIME_DIR is too long for the instance socket: %1 takes %2 bytes, "
                                          "more than %3");
    return UnusableStartPlace{reason.arg(instanceSocket).arg(length).arg(kMaxSocketPath),
                              {zh.arg(instanceSocket).arg(length).arg(kMaxSocketPath),
                               en.arg(instanceSocket).arg(length).arg(kMaxSocketPath)}};
}

} // namespace host
