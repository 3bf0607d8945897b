/*
 * Checks the JSON form of the SSH login records: a record is written to text, inspected member by
 * member through Qt's parser, and read back for equality. Partial input must fall back to
 * defaults, and text that holds no JSON object must throw.
 */
#include "AppError.h"
#include "SshSecrets.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace servers;

namespace {

// Text that does not parse gives an empty object, so a broken writer shows up as a wrong size or
// missing members.
QJsonObject objectOf(const QString& json) { return QJsonDocument::fromJson(json.toUtf8()).object(); }

TEST(SshSecrets, ARecordWritesAllNineMembersWithNullsAndReadsBack) {
    const SshServerSecrets fresh;
    const QJsonObject written = objectOf(sshServerSecretsToJson(fresh));
    EXPECT_EQ(written.size(), 9);
    EXPECT_EQ(written.value("port").toInt(), 22);
    EXPECT_EQ(written.value("user").toString(), "");
    for (const char* member : {"password", "sshPassword", "sshKey", "sshKeyPath", "passphrase", "pubKey", "globalSshKeyName"})
        EXPECT_TRUE(written.value(member).isNull()) << member;

    // The optional texts all differ, so a dropped or swapped member breaks the equality below.
    SshServerSecrets full{.port = 2222, .user = "ops", .password = "pw", .sshPassword = "old", .sshKey = "",
                          .sshKeyPath = "/k", .passphrase = "密码", .pubKey = "AAAA", .globalSshKeyName = "deploy"};
    EXPECT_EQ(sshServerSecretsFromJson(sshServerSecretsToJson(full)), full) << "an empty key text stays present";
}

TEST(SshSecrets, MissingMembersTakeDefaultsAndUnknownOnesAreIgnored) {
    const SshServerSecrets read = sshServerSecretsFromJson(R"({"password":"pw","extra":1})");
    EXPECT_EQ(read.port, 22);
    EXPECT_EQ(read.user, "");
    EXPECT_EQ(read.password, std::optional<QString>("pw"));
    EXPECT_FALSE(read.pubKey.has_value());
    EXPECT_FALSE(read.hasPinnedHostKey());
    EXPECT_FALSE(sshServerSecretsFromJson(R"({"pubKey":""})").hasPinnedHostKey()) << "empty counts as not pinned";
}

TEST(SshSecrets, TextThatIsNotAnObjectFails) {
    for (const char* text : {"[1]", "not json", "\"x\""}) EXPECT_THROW(sshServerSecretsFromJson(text), engine::AppError) << text;
}

TEST(SshSecrets, ACommonKeyHoldsOnlyItsThreeMembers) {
    const SshKeySecrets key{.sshKey = "-----BEGIN-----", .passphrase = "p"};
    const QJsonObject written = objectOf(sshKeySecretsToJson(key));
    // QJsonObject lists its keys in sorted order, which is why the expected names are alphabetical
    // and not in the order of the struct.
    EXPECT_EQ(written.keys(), (QStringList{"passphrase", "sshKey", "sshKeyPath"}));
    EXPECT_TRUE(written.value("sshKeyPath").isNull());
    EXPECT_EQ(sshKeySecretsFromJson(sshKeySecretsToJson(key)), key);
}

} // namespace
