#include "AppLocalizations.h"
#include "ServerFormChecks.h"
#include "TestPrivateKeys.h"

#include <gtest/gtest.h>

using namespace servers;

namespace {

const settings::AppLocalizations kEnglish(settings::Language::en);
const settings::AppLocalizations kChinese(settings::Language::zh);

TEST(ServerFormChecks, AddressAndPortTables) {
    struct Case {
        QString text;
        QString addressMessage;
        QString portMessage;
    };
    const std::vector<Case> cases = {
        {"", "Field Required", "Field Required"},
        {"10.0.0.1", "", "Invalid Port"},
        {"example.com", "", "Invalid Port"},
        {"22", "Invalid Address", ""},
        {"65535", "Invalid Address", ""},
        {"65536", "Invalid Address", "Invalid Port"},
        {"not an address", "Invalid Address", "Invalid Port"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(serverAddressMessage(c.text, kEnglish), c.addressMessage);
        EXPECT_EQ(serverPortMessage(c.text, kEnglish), c.portMessage);
    }
    EXPECT_EQ(serverAddressMessage("", kChinese), "此项不能为空");
    EXPECT_EQ(serverAddressMessage("a b", kChinese), "地址有误");
    EXPECT_EQ(serverPortMessage("x", kChinese), "端口有误");
}

TEST(ServerFormChecks, PasswordIsNeededOnlyForPasswordLoginInEitherLanguage) {
    EXPECT_EQ(serverPasswordMessage(true, "", kChinese), "若无SSH密钥，此项为必填项");
    EXPECT_EQ(serverPasswordMessage(true, "", kEnglish), "Required if there is no SSH key");
    EXPECT_EQ(serverPasswordMessage(true, "pw", kEnglish), "");
    EXPECT_EQ(serverPasswordMessage(false, "", kEnglish), "") << "key login keeps an empty password";
}

TEST(ServerFormChecks, TypedPublicKeyMustBeAKeyBlobOrAnOpenSshLine) {
    EXPECT_EQ(serverPublicKeyMessage("", kEnglish), "") << "empty: trusted on first use";
    EXPECT_EQ(serverPublicKeyMessage("AAAAC3NzaC1lZDI1NTE5AAAAIOMqqnkVzrm0SdG6UOoqKLsabgH5C9okWi0dh2l9GKJl", kEnglish), "");
    EXPECT_EQ(serverPublicKeyMessage("not a key", kEnglish), "Invalid public key");
    EXPECT_EQ(serverPublicKeyMessage("not a key", kChinese), "公钥格式有误");
}

TEST(ServerFormChecks, CommonKeyNeedsContentOrPathAndKeySourceCountsPresenceOnly) {
    EXPECT_EQ(commonKeyContentMessage("", "", kEnglish),
              "At least one of SSH Key Content or SSH Key File Path is required");
    EXPECT_EQ(commonKeyContentMessage("", "", kChinese), "密钥内容或密钥文件路径不能同时为空");
    EXPECT_EQ(commonKeyContentMessage("key", "", kEnglish), "");
    EXPECT_FALSE(hasKeySource({}));
    EXPECT_TRUE(hasKeySource({.sshKey = QString()})) << "an empty key text is still there";
    EXPECT_TRUE(hasKeySource({.globalSshKeyName = QString("shared")}));
}

// What the core reads is let through, whatever its form; what it cannot read is refused at save
// rather than found out as "Failed to connect".
TEST(ServerFormChecks, AKeyTextMustHaveTheFormOfAPrivateKey) {
    const auto& keys = servers::testing::testPrivateKeys();
    QString crlf = keys.openSsh;
    crlf.replace("\n", "\r\n");
    const std::pair<const char*, QString> taken[] = {
        {"OpenSSH", keys.openSsh}, {"SEC 1", keys.ecPem}, {"PKCS#8", keys.pkcs8},
        {"encrypted PEM", keys.encryptedPem}, {"CRLF lines", crlf}, {"space around", "  \n" + keys.openSsh + "\n\n"},
    };
    for (const auto& [name, text] : taken) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(hasPrivateKeyForm(text));
        EXPECT_EQ(privateKeyMessage(text, kEnglish), "");
    }
    QString labels = keys.ecPem;
    labels.replace("END EC", "END RSA");
    QString cut = keys.openSsh;
    cut.remove(cut.indexOf("-----END"), cut.size());
    QString badCharacter = keys.pkcs8;
    badCharacter.replace("MIGHAgEA", "MIGH*gEA");
    const std::pair<const char*, QString> refused[] = {
        {"words", "hello world"},
        {"random Base64 in an OpenSSH block", "-----BEGIN OPENSSH PRIVATE KEY-----\nSGVsbG8sIHRoaXMgaXMgbm90IGEga2V5IGF0IGFsbC4=\n"
                                              "-----END OPENSSH PRIVATE KEY-----"},
        {"random Base64 in a PEM block", "-----BEGIN RSA PRIVATE KEY-----\nSGVsbG8gd29ybGQ=\n-----END RSA PRIVATE KEY-----"},
        {"labels differ", labels},
        {"no end", cut},
        {"not Base64", badCharacter},
        {"empty body", "-----BEGIN PRIVATE KEY-----\n\n-----END PRIVATE KEY-----"},
        {"a public key", "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIOMqqnkVzrm0SdG6UOoqKLsabgH5C9okWi0dh2l9GKJl"},
        {"a certificate", "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----"},
        {"headers without a blank line", "-----BEGIN EC PRIVATE KEY-----\nProc-Type: 4,ENCRYPTED\nMHcC\n"
                                         "-----END EC PRIVATE KEY-----"},
        {"a short first line", "-----\nx\n-----"},
    };
    for (const auto& [name, text] : refused) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(hasPrivateKeyForm(text));
        EXPECT_EQ(privateKeyMessage(text, kEnglish), "Not a valid private key");
        EXPECT_EQ(privateKeyMessage(text, kChinese), "不是有效的私钥");
    }
    EXPECT_EQ(privateKeyMessage("", kEnglish), "") << "an empty text is the required field's to say";
}

TEST(StrictUtf8, InvalidBytesGiveNone) {
    EXPECT_EQ(strictUtf8("-----BEGIN OPENSSH PRIVATE KEY-----\n"), std::optional<QString>("-----BEGIN OPENSSH PRIVATE KEY-----\n"));
    EXPECT_EQ(strictUtf8(QByteArray("\xff\xfe\x00k", 4)), std::nullopt);
    EXPECT_EQ(strictUtf8(QByteArray("caf\xc3", 4)), std::nullopt) << "a cut sequence at the end";
}

} // namespace
