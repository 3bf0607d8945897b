#include "FailureText.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <array>

namespace settings {
namespace {

// One class of failure: the words of the raw reasons that belong to it (matched without case)
// and what it means to the user.
struct FailureClass {
    std::array<const char*, 6> needles;
    const char* zh;
    const char* en;
    const char* command = nullptr;  // what the advice tells the user to run; %1 is this program
};

// First match wins: the narrow classes come before the wide ones they would fall into (a refused
// SSH connection is a refused connection, not just a failed one).
constexpr FailureClass kClasses[] = {
    {{"host key mismatch", "host key differs"},
     "服务器的主机密钥与固定的公钥不同。如果服务器重装过，请在服务器的设置中清除固定的公钥；否则请不要连接，可能有人在冒充该服务器。",
     "The server's host key differs from the pinned one. If the server was reinstalled, clear the pinned key in the "
     "server's settings; otherwise do not connect, someone may be posing as the server."},
    {{"no pinned host key"},
     "还没有固定服务器的公钥。请先在服务器的设置中获取并确认它的公钥。",
     "The server's key is not pinned yet. Fetch and confirm its key in the server's settings first."},
    {{"authentication failed", "no password or key", "permission denied (publickey", "access denied"},
     "服务器拒绝了登录。请检查用户名、密码或私钥是否正确。",
     "The server refused the login. Check the user name, the password or the private key."},
    {{"nft cgroup"},
     "无法启用 DNS 保护：程序没有自己的 cgroup（它运行在根 cgroup 中）。请从桌面启动 Ombrix，或用 systemd-run --user "
     "--scope 启动它；也可以将入站模式切换为系统代理。",
     "The DNS guard cannot start: the program has no cgroup of its own (it runs in the root cgroup). Start Ombrix "
     "from the desktop or with systemd-run --user --scope, or switch the inbound mode to System Proxy.",
     "systemd-run --user --scope %1"},
    {{"operation not permitted", "cap_net_admin", "eperm"},
     "缺少网络管理权限（root 或 CAP_NET_ADMIN）。请授予该权限后重新启动 Ombrix，或将入站模式切换为系统代理。",
     "The network-admin right (root or CAP_NET_ADMIN) is missing. Grant it and restart Ombrix, or switch the inbound "
     "mode to System Proxy."},
    {{"nft commit", "nftables"},
     "无法设置 DNS 保护规则。请确认系统支持 nftables，然后重试；也可以将入站模式切换为系统代理。",
     "The DNS guard's rules could not be set. Check that the system supports nftables and try again, or switch the "
     "inbound mode to System Proxy."},
    {{"no signing key", "no log collection service"},
     "此版本没有配置日志收集服务，无法上传日志。请改为保存日志并通过其他方式发送。",
     "This build has no log collection service, so logs cannot be uploaded. Save the logs and send them another way."},
    {{"signature does not match"},
     "日志收集服务拒绝了这次上传：此版本的签名与服务不符。请更新 Ombrix 后重试。",
     "The log collection service refused the upload: this build's signature does not match the service. Update "
     "Ombrix and try again."},
    {{"log upload refused", "upload refused"},
     "日志收集服务拒绝了这次上传。请稍后重试；如果仍然失败，请更新 Ombrix。",
     "The log collection service refused the upload. Try again later; if it keeps failing, update Ombrix."},
    {{"too large"},
     "文件过大，无法上传。请关闭开发者日志并清除旧日志后重试。",
     "The files are too large to upload. Turn the debug log off, clear the old logs and try again."},
    {{"api client is closed", "api client is not started", "no geo data service", "core not running",
      "failed to connect to all addresses"},
     "核心尚未启动或已经关闭。请稍候重试；如果仍然失败，请重新启动 Ombrix。",
     "The core is not running yet or has closed. Try again in a moment; if it keeps failing, restart Ombrix."},
    {{"secret not found"},
     "找不到该服务器保存的密码或密钥。请在服务器的设置中重新填写。",
     "The server's saved password or key was not found. Enter it again in the server's settings."},
    {{"secret service", "org.freedesktop.secrets", "dbus-launch"},
     "系统的密钥服务不可用，无法保存密码和密钥。请启动桌面的密钥服务（如 GNOME 密钥环）后重试。",
     "The system's secret service is not available, so passwords and keys cannot be kept. Start the desktop's "
     "secret service (such as GNOME Keyring) and try again."},
    {{"under deployment"},
     "该服务器正在部署中。请等它完成后再试。",
     "The server is being deployed already. Wait for it to finish and try again."},
    {{"rate limit", "too many requests", "http 429"},
     "请求过于频繁。请稍等片刻后再试。",
     "Too many requests. Wait a moment and try again."},
    {{"invalid jwt", "http 401", "jwt expired", "unauthorized"},
     "登录已失效。请重新登录后再试。",
     "The sign-in is no longer valid. Sign in again and try again."},
    {{"connection refused", "econnrefused", "refused the connection"},
     "连接被拒绝。请检查地址和端口是否正确，以及服务器上的服务是否在运行。",
     "The connection was refused. Check the address and the port, and that the service is running on the server."},
    {{"timed out", "timeout", "deadline exceeded", "did not finish", "etimedout"},
     "连接超时。请检查网络和服务器地址，稍后重试。",
     "The connection timed out. Check the network and the server's address, then try again."},
    {{"unreachable", "no route to host", "network is down"},
     "无法到达服务器。请检查网络连接和服务器地址。",
     "The server cannot be reached. Check the network connection and the server's address."},
    {{"could not resolve", "name or service not known", "name resolution", "failed to resolve", "host not found",
      "unknown host"},
     "无法解析服务器的域名。请检查地址的拼写和网络的 DNS 设置。",
     "The server's name could not be resolved. Check the address's spelling and the network's DNS setting."},
    {{"certificate", "ssl handshake", "tls handshake"},
     "无法建立安全连接：证书无效或不受信任。请检查地址和系统时间。",
     "No secure connection could be made: the certificate is invalid or not trusted. Check the address and the "
     "system's clock."},
    {{"cannot connect to the server", "connect failed", "couldn't connect", "failed to connect to"},
     "无法连接到服务器。请检查地址、端口和网络连接。",
     "Cannot connect to the server. Check the address, the port and the network connection."},
    {{"login failed"},
     "登录失败。请检查用户名和密码，然后重试。",
     "The login failed. Check the user name and the password, then try again."},
    {{"no host key from the server", "server's host key"},
     "服务器没有发来可用的主机密钥。请确认该端口上运行的是 SSH 服务。",
     "The server sent no usable host key. Check that an SSH service runs on that port."},
    {{"cannot open a channel", "ssh channel failed"},
     "SSH 通道出错。请重试。",
     "The SSH channel failed. Try again."},
    {{"cannot run a command"},
     "无法在服务器上运行命令。请检查该用户在服务器上的权限。",
     "A command could not be run on the server. Check the user's rights on the server."},
    {{"invalid ssh setting", "invalid server address", "invalid server port"},
     "SSH 设置无效。请检查服务器的地址和端口。",
     "The SSH setting is invalid. Check the server's address and port."},
    {{"not a geosite or geoip file"},
     "下载到的不是 GeoSite 或 GeoIP 文件（可能是错误页面）。原有的文件仍在使用；请检查网络后重试。",
     "What was downloaded is not a GeoSite or GeoIP file (perhaps an error page). The old files stay in use; check "
     "the network and try again."},
    {{"download failed", "cannot download", "failed to download"},
     "下载失败。请检查网络连接后重试。",
     "The download failed. Check the network connection and try again."},
    // Failures the server gave after the login: the core and the connection are fine.
    {{"cannot read the server's", "reading the server's load failed"},
     "无法读取服务器的状态：它的回答不是 Ombrix 能读懂的格式。请确认服务器运行的是 Linux，并且该用户可以读取 /proc 和运行 df。",
     "The server's status could not be read: its answer is not in a form Ombrix can read. Check that the server "
     "runs Linux and that the user can read /proc and run df."},
    {{"sftp"},
     "服务器上的文件传输（SFTP）失败。请确认服务器启用了 SFTP，该用户可以写入自己的主文件夹，并且磁盘还有空间。",
     "The file transfer (SFTP) on the server failed. Check that the server has SFTP enabled, that the user can "
     "write to their home folder and that its disk has room."},
    {{"no program to open", "xdg-open", "cannot open the link", "no handler"},
     "无法打开链接。请复制地址并在浏览器中打开。",
     "The link could not be opened. Copy the address and open it in a browser."},
    {{"database disk image is malformed", "file is not a database"},
     "配置文件的数据库已损坏。请将该文件移走或换回备份，然后重新启动 Ombrix。",
     "The profile's database is damaged. Move the file aside or put back a copy, then start Ombrix again."},
    {{"unable to open database"},
     "无法打开数据库文件。请检查配置文件夹中的该文件是否存在，并且可以读写。",
     "The database file could not be opened. Check that it exists in the profile's folder and can be read and "
     "written."},
    {{"database is locked", "database table is locked", "sqlite_busy"},
     "数据库正被占用。请稍后重试；如果仍然失败，请重新启动 Ombrix。",
     "The database is in use. Try again in a moment; if it keeps failing, restart Ombrix."},
    {{"disk i/o error"},
     "读写磁盘时出错。请检查磁盘后重试。",
     "The disk could not be read or written. Check the disk and try again."},
    {{"unique constraint failed"},
     "已有同名的项目。请换一个名称后重试。",
     "Something of that name exists already. Choose another name and try again."},
    {{"unknown protocol"},
     "此版本无法编辑该节点的协议。请更新 Ombrix，或删除该节点后重新添加。",
     "This version cannot edit the node's protocol. Update Ombrix, or delete the node and add it again."},
    {{"no space left", "disk is full"},
     "磁盘空间不足。请释放一些空间后重试。",
     "The disk is full. Free some space and try again."},
    {{"read-only", "readonly database"},
     "该位置是只读的。请检查该文件夹的权限，或选择其他位置。",
     "That place is read-only. Check the folder's permissions or choose another place."},
    {{"permission denied"},
     "没有访问该文件或文件夹的权限。请检查它的权限，或选择其他位置。",
     "There is no right to use that file or folder. Check its permissions or choose another place."},
    {{"no such file", "does not exist", "cannot find"},
     "找不到该文件或文件夹。请检查它是否存在。",
     "The file or folder was not found. Check that it exists."},
    {{"not found"},
     "设置中引用的项目不存在。请检查路由、DNS 服务器和节点的设置。",
     "The settings name something that does not exist. Check the routing, the DNS servers and the nodes."},
    {{"is a symbolic link"},
     "该位置是一个链接，而不是 Ombrix 自己的文件夹或文件，Ombrix 不会跟随它。请删除该链接后重试。",
     "That place is a link, not a folder or file of Ombrix's own, and Ombrix does not follow it. Remove the link "
     "and try again."},
    {{"cannot create folder"},
     "无法创建文件夹。请检查它的上级文件夹是否存在并且可以写入，以及那里没有同名的文件。",
     "A folder could not be made. Check that the folder above it exists and can be written to, and that no file "
     "there has its name."},
    {{"cannot read", "cannot open", "failed to open", "failed to read", "could not read"},
     "无法读取该文件。请检查它是否存在并且可以读取。",
     "The file could not be read. Check that it exists and can be read."},
    {{"cannot write", "cannot copy", "cannot create", "failed to write", "failed to encode"},
     "无法写入该文件。请检查位置是否存在并且可以写入。",
     "The file could not be written. Check that the place exists and can be written to."},
};

// gRPC status codes, for reasons no class above knows.
struct RpcClass {
    int code;
    const char* zh;
    const char* en;
};
constexpr RpcClass kRpcClasses[] = {
    {1, "操作已取消。", "The operation was cancelled."},
    {3, "设置无效。请检查填写的内容。", "A setting is invalid. Check what was entered."},
    {4, "连接超时。请检查网络和服务器地址，稍后重试。",
     "The connection timed out. Check the network and the server's address, then try again."},
    {5, "找不到所需的项目。请刷新后重试。", "Something needed was not found. Refresh and try again."},
    {6, "该项目已经存在。", "That already exists."},
    {7, "操作被拒绝。请检查权限后重试。", "The operation was refused. Check the rights and try again."},
    {8, "资源不足。请稍后重试。", "Resources ran out. Try again later."},
    {9, "当前状态下不能进行此操作。请稍后重试。", "That cannot be done now. Try again later."},
    {12, "核心不支持此操作。请更新 Ombrix。", "The core does not support this. Update Ombrix."},
    {14, "无法连接到核心。请重新连接；如果仍然失败，请重新启动 Ombrix。",
     "The core cannot be reached. Connect again; if it keeps failing, restart Ombrix."},
    {16, "服务器拒绝了登录。请检查用户名、密码或私钥是否正确。",
     "The server refused the login. Check the user name, the password or the private key."},
};

QString inLanguage(const AppLocalizations& texts, const char* zh, const char* en) {
    return texts.text(QString::fromUtf8(zh), QString::fromUtf8(en));
}

// A listener the system refused because its port is taken: the port, or an empty text where the
// reason does not name it; nothing for other reasons.
std::optional<QString> portInUse(const QString& lowerReason) {
    if (!lowerReason.contains(QLatin1String("address already in use")) &&
        !lowerReason.contains(QLatin1String("address in use")) && !lowerReason.contains(QLatin1String("eaddrinuse")))
        return std::nullopt;
    static const QRegularExpression port(QStringLiteral(":(\\d{1,5}):"));
    const QRegularExpressionMatch match = port.match(lowerReason);
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

QString bareReason(const QString& reason) {
    QString bare = reason.trimmed();
    static const QString kWrappers[] = {QStringLiteral("Exception:"), QStringLiteral("CoreConfigException:")};
    for (bool stripped = true; stripped;) {
        stripped = false;
        for (const QString& wrapper : kWrappers) {
            if (bare.startsWith(wrapper)) {
                bare = bare.mid(wrapper.size()).trimmed();
                stripped = true;
            }
        }
    }
    return bare;
}

FailureText explainFailure(const AppLocalizations& texts, const QString& reason, std::optional<int> rpcCode) {
    const QString bare = bareReason(reason);
    const QString lower = bare.toLower();
    if (const std::optional<QString> port = portInUse(lower)) {
        if (port->isEmpty())
            return {inLanguage(texts, "所需的端口已被其他程序占用。请关闭该程序，或在代理共享中设置另一个端口，然后重新连接。",
                               "A port the connection needs is used by another program. Close that program or set "
                               "another port for proxy sharing, then connect again."),
                    bare};
        return {inLanguage(texts, "端口 %1 已被其他程序占用。请关闭该程序，或在代理共享中设置另一个端口，然后重新连接。",
                           "Port %1 is used by another program. Close that program or set another port for proxy "
                           "sharing, then connect again.")
                    .arg(*port),
                bare};
    }
    for (const FailureClass& failure : kClasses) {
        for (const char* needle : failure.needles) {
            if (!needle || !lower.contains(QLatin1String(needle))) continue;
            FailureText explained{inLanguage(texts, failure.zh, failure.en), bare};
            if (failure.command)
                explained.command = QString::fromLatin1(failure.command).arg(QCoreApplication::applicationFilePath());
            return explained;
        }
    }
    if (rpcCode) {
        for (const RpcClass& failure : kRpcClasses)
            if (failure.code == *rpcCode) return {inLanguage(texts, failure.zh, failure.en), bare};
    }
    return {inLanguage(texts, "出现了意外的错误。请重试；如果仍然失败，请查看日志。",
                       "Something went wrong. Try again; if it keeps failing, look at the logs."),
            bare, false};
}

QString cannotOpenLinkText(const AppLocalizations& texts, const QString& address) {
    return texts.text(QStringLiteral("无法打开 ") + address + QStringLiteral("：没有可以打开它的浏览器或邮件程序"),
                      QStringLiteral("Cannot open ") + address + QStringLiteral(": no browser or mail program takes it"));
}

QString failureDetailLabel(const AppLocalizations& texts) {
    return texts.text(QStringLiteral("详情："), QStringLiteral("Details: "));
}

QString failureMessage(const AppLocalizations& texts, const QString& lead, const FailureText& failure) {
    QString text = lead.isEmpty() ? failure.message
                                  : lead + texts.text(QStringLiteral("："), QStringLiteral(": ")) + failure.message;
    if (!failure.detail.isEmpty() && failure.detail != failure.message)
        text += QLatin1Char('\n') + failureDetailLabel(texts) + failure.detail;
    return text;
}

QString failureMessage(const AppLocalizations& texts, const QString& lead, const QString& reason,
                       std::optional<int> rpcCode) {
    return failureMessage(texts, lead, explainFailure(texts, reason, rpcCode));
}

} // namespace settings
