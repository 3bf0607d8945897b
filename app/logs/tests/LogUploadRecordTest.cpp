/*
 * Checks the steps that turn collected log data into an upload request: the record is written as
 * JSON, the JSON is signed, and text, signature and certificate are put into the protobuf message.
 * The JSON tests compare whole strings, so member order and escaping are part of what they pin.
 * The signature tests compare with an HMAC built here from plain SHA-256 and with a published
 * vector. fixture() supplies the record for the JSON and request tests.
 */
#include "LogUploadRecord.h"

#include "fakes/FakeDeviceInformation.h"
#include "x/api/api.pb.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace logs {
namespace {

// HMAC-SHA256 written out from RFC 2104, so the signature is checked against more than itself.
QString referenceHmac(QByteArray key, const QByteArray& message) {
    // A key longer than the 64-byte SHA-256 block is replaced by its 32-byte hash. This also keeps
    // the padding count below from going negative; a 34-byte key gets 30 zero bytes.
    if (key.size() > 64)
        key = QCryptographicHash::hash(key, QCryptographicHash::Sha256);
    key.append(QByteArray(64 - key.size(), '\0'));
    QByteArray inner(64, '\0'), outer(64, '\0');
    for (int i = 0; i < 64; ++i) {
        inner[i] = char(key[i] ^ 0x36);
        outer[i] = char(key[i] ^ 0x5c);
    }
    // The inner digest enters the outer hash as 32 raw bytes. Hex is applied only to the final
    // result, which gives 64 characters.
    const QByteArray innerHash = QCryptographicHash::hash(inner + message, QCryptographicHash::Sha256);
    return QString::fromLatin1(QCryptographicHash::hash(outer + innerHash, QCryptographicHash::Sha256).toHex());
}

// The quotes in the product name force two levels of escaping, and the unset reason has to come
// out as JSON null.
LogUploadPayload fixture() {
    platform::fakes::FakeDeviceInformation device;
    device.windows = platform::WindowsDeviceInfo{10, 2, 1, QStringLiteral("Windows 10 \"Pro\"")};
    return LogUploadPayload{QStringLiteral("1.2.3"), sanitizedPlatformName(), QStringLiteral("45"),
                            QStringLiteral("UEsD-_=="), QString(), windowsDeviceInfoMap(device), std::nullopt};
}

TEST(LogUploadJson, IsCompactOrderedAndEscapesTheDeviceInformation) {
    // deviceInfo is JSON text carried inside a JSON string, so its quotes are escaped once and
    // those of the product name twice: " becomes \" in the inner text and \\\" in the outer.
    const QString expected = QStringLiteral(
        R"({"version":"1.2.3","platform":"linux","buildNumber":"45","appLog":"UEsD-_==","tunnelLog":"",)"
        R"("deviceInfo":"{\"majorVersion\":10,\"platformId\":2,\"productType\":1,)"
        R"(\"productName\":\"Windows 10 \\\"Pro\\\"\"}","reason":null})");
    EXPECT_EQ(logUploadJson(fixture()), expected);
}

TEST(LogUploadJson, AReasonIsTextAndNonAsciiStaysUtf8) {
    LogUploadPayload payload = fixture();
    payload.deviceInfo.clear();
    payload.reason = QStringLiteral("连接\t断开 \"5 次\"");
    const QByteArray expected =
        R"({"version":"1.2.3","platform":"linux","buildNumber":"45","appLog":"UEsD-_==","tunnelLog":"",)"
        "\"deviceInfo\":\"\",\"reason\":\"\xe8\xbf\x9e\xe6\x8e\xa5\\t\xe6\x96\xad\xe5\xbc\x80 \\\"5 \xe6\xac\xa1\\\"\"}";
    EXPECT_EQ(logUploadJson(payload).toUtf8(), expected);
}

TEST(LogUploadRecord, LinuxGivesNoDeviceInformation) {
    EXPECT_EQ(windowsDeviceInfoMap(platform::fakes::FakeDeviceInformation{}), QString());
}

TEST(SanitizePlatformName, KeepsOnlyAsciiNameCharacters) {
    // A run of whitespace becomes one underscore, also at the ends, while other characters outside
    // the accepted set vanish without a trace: "11\t Pro" gives "11_Pro", but "li/nu:x!" gives
    // "linux".
    const struct {
        const char16_t* raw;
        const char* expected;
    } cases[] = {
        {u"linux", "linux"},        {u"Windows 11\t Pro", "Windows_11_Pro"}, {u" macos ", "_macos_"},
        {u"li/nu:x!", "linux"},     {u"dé\u4e2dbian-12.1", "dbian-12.1"},  {u"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sanitizePlatformName(QString::fromUtf16(c.raw)), QString::fromLatin1(c.expected))
            << QString::fromUtf16(c.raw).toStdString();
}

TEST(SignLogPayload, MatchesRfc4231TestCase2) {
    EXPECT_EQ(signLogPayload(QStringLiteral("what do ya want for nothing?"), QByteArrayLiteral("Jefe")),
              QStringLiteral("5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"));
}

TEST(SignLogPayload, CoversTheFirst1024Utf16UnitsAsUtf8) {
    const QByteArray key = QByteArrayLiteral("a key of thirty-four characters!!!");
    const QString ascii2000(2000, QLatin1Char('a'));
    // 1000 letters leave room for 24 of the 100 ideographs, so 1024 units become 1000 + 24 * 3 =
    // 1072 signed bytes. A cut counted in bytes would fail here.
    const QString cjk = QString(1000, QLatin1Char('b')) + QString(100, QChar(0x4e2d));
    // The emoji takes units 1023 and 1024, so the cut keeps only its high surrogate, which UTF-8
    // conversion replaces with U+FFFD.
    const QString splitPair = QString(1023, QLatin1Char('c')) + QString::fromUtf16(u"\U0001F600x");
    const struct {
        const char* name;
        QString text;
        QByteArray signedBytes;
    } cases[] = {
        {"short record whole", QStringLiteral("{\"version\":\"1\"}"), QByteArrayLiteral("{\"version\":\"1\"}")},
        {"long record cut", ascii2000, QByteArray(1024, 'a')},
        {"non-ASCII counted in units", cjk, QByteArray(1000, 'b') + QString(24, QChar(0x4e2d)).toUtf8()},
        {"split pair leaves U+FFFD", splitPair, QByteArray(1023, 'c') + QByteArrayLiteral("\xef\xbf\xbd")},
    };
    for (const auto& c : cases) {
        const QString signature = signLogPayload(c.text, key);
        EXPECT_EQ(signature, referenceHmac(key, c.signedBytes)) << c.name;
        EXPECT_EQ(signature.size(), 64) << c.name;
    }
    // What lies past the cut does not change the signature; what lies before it does.
    QString changedLate = ascii2000, changedEarly = ascii2000;
    // Index 1024 is the first unit past the cut and 1023 the last one before it.
    changedLate[1024] = QLatin1Char('z');
    changedEarly[1023] = QLatin1Char('z');
    EXPECT_EQ(signLogPayload(changedLate, key), signLogPayload(ascii2000, key));
    EXPECT_NE(signLogPayload(changedEarly, key), signLogPayload(ascii2000, key));
}

TEST(BuildLogUploadRequest, CarriesBodySignatureCertificateAndAddressWithoutSni) {
    const QString json = logUploadJson(fixture());
    const x::api::UploadLogRequest request =
        buildLogUploadRequest(json, QByteArrayLiteral("-----BEGIN CERTIFICATE-----\n"), QStringLiteral("ab12"),
                              QStringLiteral("1.2.3"), QStringLiteral("https://logs.example.org/api/upload-logs"));
    EXPECT_EQ(QString::fromStdString(request.body()), json);
    EXPECT_EQ(request.version(), "1.2.3");
    EXPECT_EQ(request.secret(), "ab12");
    EXPECT_EQ(request.ca(), "-----BEGIN CERTIFICATE-----\n");
    EXPECT_EQ(request.url(), "https://logs.example.org/api/upload-logs");
    EXPECT_TRUE(request.sni().empty());
}

} // namespace
} // namespace logs
