/*
 * Feeds raw failure reasons to explainFailure in Chinese and English and checks the sentence built
 * for the user, the reason kept beside it as detail, and the command offered for copying. A table
 * of reasons drives one parameterized test, so a further kind of failure is covered by adding a
 * row. Two plain tests then cover a reason that is not recognised and the way failureMessage joins
 * lead, explanation and detail into one text.
 */
#include "FailureText.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace settings {
namespace {

const AppLocalizations kZh(Language::zh);
const AppLocalizations kEn(Language::en);

// Raw reasons as the core, libssh, the system and the log service write them, each with a word
// its explanation must hold in both languages.
struct ReasonCase {
    // Becomes the last part of the test's name through the generator after the table, so it must
    // be unique and hold only letters, digits and underscores. The test body also compares it with
    // "guard_cgroup".
    const char* name;
    const char* reason;
    // Handed over beside the text, which has to weigh more: ssh_refused and rpc_unavailable_only
    // both carry 14, yet one must speak of a refused connection and the other of the core.
    std::optional<int> rpcCode;
    // A fragment of the expected sentence, so the wording around it can change without touching
    // the row. The match is case-sensitive.
    const char* zhHas;
    const char* enHas;
};

class ExplainFailure : public ::testing::TestWithParam<ReasonCase> {};

TEST_P(ExplainFailure, ExplainsTheClassAndKeepsTheReasonAsDetail) {
    const ReasonCase& c = GetParam();
    const QString reason = QString::fromUtf8(c.reason);
    const FailureText zh = explainFailure(kZh, reason, c.rpcCode);
    const FailureText en = explainFailure(kEn, reason, c.rpcCode);
    // The fragment holds Chinese as UTF-8 bytes; decoding it as Latin-1 would split each character
    // into several and never match.
    EXPECT_TRUE(zh.message.contains(QString::fromUtf8(c.zhHas))) << zh.message.toStdString();
    EXPECT_TRUE(en.message.contains(QString::fromUtf8(c.enHas))) << en.message.toStdString();
    // Tells a recognised reason from the general fallback, which could otherwise pass by happening
    // to contain the fragment.
    EXPECT_TRUE(zh.isKnown);
    // Compared with bareReason, not with the raw input, because leading "Exception: " prefixes are
    // dropped: the geo_download row keeps "all download failed".
    EXPECT_EQ(zh.detail, bareReason(reason));
    EXPECT_FALSE(zh.message.contains(QLatin1String("Exception")));
    // Only advice that names a command offers one to copy: the guard's, with this program.
    if (std::string(c.name) == "guard_cgroup")
        EXPECT_EQ(zh.command, QStringLiteral("systemd-run --user --scope ") + QCoreApplication::applicationFilePath());
    else
        EXPECT_TRUE(zh.command.isEmpty()) << zh.command.toStdString();
}

// Rows with a common beginning mark the borders between explanations: both guard_commit rows start
// with "nft commit:", but the one ending in "Operation not permitted" must name CAP_NET_ADMIN and
// the other nftables. In port_taken the number 18080 has to be carried from the reason into the
// sentence, while port_taken_unnamed has no number to carry.
INSTANTIATE_TEST_SUITE_P(
    Classes, ExplainFailure,
    ::testing::Values(
        ReasonCase{"ssh_password", "authentication failed", 16, "密码", "password"},
        ReasonCase{"ssh_refused", "cannot connect to the server: Connection refused", 14, "连接被拒绝", "refused"},
        ReasonCase{"ssh_timeout", "cannot connect to the server: Timeout connecting to 10.255.255.1", 14, "超时",
                   "timed out"},
        ReasonCase{"unreachable", "cannot connect to the server: Network is unreachable", 14, "无法到达", "reached"},
        ReasonCase{"ssh_other", "cannot connect to the server: Socket error: disconnected", 14, "无法连接到服务器",
                   "Cannot connect to the server"},
        ReasonCase{"host_key_unchecked", "no pinned host key", 9, "固定", "pinned"},
        ReasonCase{"ssh_channel_before_file_open", "cannot open a channel: Socket error", 14, "SSH 通道", "SSH channel"},
        ReasonCase{"guard_cgroup", "Exception: nft cgroup: the program has no cgroup of its own (it runs in the root cgroup)",
                   std::nullopt, "systemd-run", "systemd-run"},
        ReasonCase{"guard_commit_right", "nft commit: Operation not permitted", std::nullopt, "CAP_NET_ADMIN",
                   "CAP_NET_ADMIN"},
        ReasonCase{"guard_commit", "nft commit: Invalid argument", std::nullopt, "nftables", "nftables"},
        ReasonCase{"upload_signature", "log upload refused: the signature does not match the signing key", 7, "签名",
                   "signature"},
        ReasonCase{"upload_refused", "log upload refused: quota reached", 7, "拒绝", "refused the upload"},
        ReasonCase{"geo_download", "Exception: all download failed", std::nullopt, "下载失败", "download failed"},
        ReasonCase{"file_missing", "Cannot read /x/y: No such file or directory", std::nullopt, "找不到", "not found"},
        ReasonCase{"folder_right", "Cannot create /root/Downloads/Ombrix: Permission denied", std::nullopt, "权限",
                   "permissions"},
        ReasonCase{"link", "no program to open the link", std::nullopt, "浏览器", "browser"},
        ReasonCase{"core_closed", "The core's API client is closed", std::nullopt, "核心", "core"},
        ReasonCase{"curl_connect", "Failed to connect to 127.0.0.1 port 1 after 0 ms: Couldn't connect to server",
                   std::nullopt, "无法连接到服务器", "Cannot connect to the server"},
        ReasonCase{"rpc_unavailable_only", "failed to connect to all addresses", 14, "核心", "core"},
        ReasonCase{"rpc_deadline_only", "Deadline Exceeded", 4, "超时", "timed out"},
        // SQLite's own texts, as the database layer throws them.
        ReasonCase{"db_damaged", "database disk image is malformed: *** in database main ***", std::nullopt, "损坏",
                   "damaged"},
        ReasonCase{"db_unopenable", "unable to open database file", std::nullopt, "数据库文件", "database file"},
        ReasonCase{"db_locked", "database is locked", std::nullopt, "占用", "in use"},
        ReasonCase{"db_disk", "disk I/O error", std::nullopt, "磁盘", "disk"},
        ReasonCase{"db_full", "database or disk is full", std::nullopt, "磁盘空间不足", "disk is full"},
        ReasonCase{"db_read_only", "attempt to write a readonly database", std::nullopt, "只读", "read-only"},
        ReasonCase{"db_name_taken", "UNIQUE constraint failed: node_groups.name", std::nullopt, "同名", "name"},
        ReasonCase{"link_in_place", "Cannot use /a/logs: it is a symbolic link", std::nullopt, "链接", "link"},
        ReasonCase{"folder_blocked", "Cannot create folder /a/b: File exists", std::nullopt, "文件夹", "folder"},
        ReasonCase{"settings_unreadable", "Could not read the settings file /a/settings.ini: access error",
                   std::nullopt, "无法读取", "could not be read"},
        ReasonCase{"unknown_protocol", "unknown protocol: type.googleapis.com/x.proxy.WireguardClientConfig",
                   std::nullopt, "协议", "protocol"},
        ReasonCase{"port_taken", "listen tcp 0.0.0.0:18080: Address already in use", std::nullopt, "端口 18080",
                   "Port 18080 is used by another program"},
        ReasonCase{"port_taken_unnamed", "bind: EADDRINUSE", std::nullopt, "端口", "port"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FailureText, UnknownReasonGetsTheGeneralTextAndStaysAsDetail) {
    // A status number alone does not make a reason known: 2 is passed here and the general text is
    // still expected.
    const FailureText zh = explainFailure(kZh, QStringLiteral("Exception: Exception: zq7 broke"), 2);
    EXPECT_FALSE(zh.isKnown);
    // Both prefixes must go; stripping once would leave "Exception: zq7 broke".
    EXPECT_EQ(zh.detail, QStringLiteral("zq7 broke"));
    // The general text must not quote the reason, or failureMessage would show it twice, once in
    // the sentence and once in the detail line.
    EXPECT_FALSE(zh.message.contains(QLatin1String("zq7")));
}

TEST(FailureText, MessageIsLeadExplanationAndDetailLine) {
    // Compared as a whole string because punctuation depends on the language: Chinese joins with a
    // full-width colon and no space, English with a colon and a space.
    EXPECT_EQ(failureMessage(kZh, QStringLiteral("启动失败"), QStringLiteral("Exception: all download failed")),
              QStringLiteral("启动失败：下载失败。请检查网络连接后重试。\n详情：all download failed"));
    // The reason comes without a prefix here and gives the same detail as the prefixed one above.
    EXPECT_EQ(failureMessage(kEn, QStringLiteral("Failed to start"), QStringLiteral("all download failed")),
              QStringLiteral("Failed to start: The download failed. Check the network connection and try again.\n"
                             "Details: all download failed"));
    // No lead, no reason: the explanation alone, with no empty detail line.
    EXPECT_EQ(failureMessage(kEn, QString(), FailureText{QStringLiteral("Done."), QString()}), QStringLiteral("Done."));
}

} // namespace
} // namespace settings
