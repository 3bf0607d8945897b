#include "LogUploadDeployment.h"

#include "TestSupport.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace account {
namespace {

// A self-signed certificate made for these tests only.
const QByteArray kCertificate =
    "-----BEGIN CERTIFICATE-----\n"
    "MIIBfzCCASWgAwIBAgIUFwmy0Ksa68L65gQ1K+01Ow5aE3IwCgYIKoZIzj0EAwIw\n"
    "FDESMBAGA1UEAwwJbG9ncy50ZXN0MCAXDTI2MTIxNjEwNDQ0N1oYDzIxMjYxMTIy\n"
    "MTA0NDQ3WjAUMRIwEAYDVQQDDAlsb2dzLnRlc3QwWTATBgcqhkjOPQIBBggqhkjO\n"
    "PQMBBwNCAATo9UYHp4yI1vl4SUPKh+ntx4pAzSEornxab8bkUPs/R2T1m7uWnzq9\n"
    "UkhiW2dDZeWmpiwWUU5vr3KL2HqfPUQ1o1MwUTAdBgNVHQ4EFgQUBkRPd8Y+EAAy\n"
    "/qkXl5DZmYGvLsAwHwYDVR0jBBgwFoAUBkRPd8Y+EAAy/qkXl5DZmYGvLsAwDwYD\n"
    "VR0TAQH/BAUwAwEB/zAKBggqhkjOPQQDAgNIADBFAiAK4s3K4AzPeTCXpphXtYgq\n"
    "q5TGeAmqsuJb7RjG+MPnuAIhAIKWJoPIAe9OpdJdcVPFdIK62SVd4pJ73KdKSNjP\n"
    "bYfj\n"
    "-----END CERTIFICATE-----\n"
;

class LogUploadDeploymentTest : public ::testing::Test {
protected:
    QString write(const QJsonObject& document) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(document).toJson());
        return path;
    }
    static QJsonObject withUpload(const QString& host, const QString& key, const QByteArray& ca) {
        return QJsonObject{{QStringLiteral("logUpload"),
                            QJsonObject{{QStringLiteral("host"), host},
                                        {QStringLiteral("signingKey"), key},
                                        {QStringLiteral("caCertificate"), QString::fromUtf8(ca)}}}};
    }
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("deployment.json"));
};

TEST_F(LogUploadDeploymentTest, ReadsTheSectionBesideTheBackend) {
    QJsonObject document = withUpload(QStringLiteral("Logs.Example.org"), QStringLiteral("k3y-made-for-this-run"), kCertificate);
    document.insert(QStringLiteral("backend"), QJsonObject{{QStringLiteral("url"), QStringLiteral("https://p.example.com")}});
    const std::optional<LogUploadDeployment> read = readLogUploadDeployment(write(document));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, (LogUploadDeployment{QStringLiteral("logs.example.org"), "k3y-made-for-this-run", kCertificate}));
    EXPECT_EQ(logUploadUrl(*read), QStringLiteral("https://logs.example.org:443/api/upload-logs"));
}

TEST_F(LogUploadDeploymentTest, WithoutTheSectionTheUploadIsOff) {
    const QJsonObject document{{QStringLiteral("backend"), QJsonObject{}}};
    EXPECT_EQ(readLogUploadDeployment(write(document)), std::nullopt);
}

TEST_F(LogUploadDeploymentTest, AMalformedSectionSaysWhatWithoutTheKey) {
    const QString key = QStringLiteral("secret-") + QString::number(QDateTime::currentMSecsSinceEpoch());
    const struct {
        const char* name;
        QJsonObject document;
    } cases[] = {
        {"scheme in host", withUpload(QStringLiteral("https://logs.example.org"), key, kCertificate)},
        {"port in host", withUpload(QStringLiteral("logs.example.org:8443"), key, kCertificate)},
        {"path in host", withUpload(QStringLiteral("logs.example.org/other"), key, kCertificate)},
        {"user in host", withUpload(QStringLiteral("me@logs.example.org"), key, kCertificate)},
        {"no host", withUpload(QString(), key, kCertificate)},
        {"no key", withUpload(QStringLiteral("logs.example.org"), QString(), kCertificate)},
        {"no certificate", withUpload(QStringLiteral("logs.example.org"), key, QByteArray())},
        {"not a certificate", withUpload(QStringLiteral("logs.example.org"), key, "-----BEGIN CERTIFICATE-----\nAAAA\n")},
        {"two certificates", withUpload(QStringLiteral("logs.example.org"), key, kCertificate + kCertificate)},
        {"not an object", QJsonObject{{QStringLiteral("logUpload"), key}}},
    };
    for (const auto& c : cases) {
        const QString text = engine::testing::errorTextOf([&] { readLogUploadDeployment(write(c.document)); });
        EXPECT_FALSE(text.isEmpty()) << c.name;
        EXPECT_FALSE(text.contains(key)) << c.name;
    }
    EXPECT_FALSE(engine::testing::errorTextOf([&] { readLogUploadDeployment(dir.filePath(QStringLiteral("none"))); }).isEmpty());
}

} // namespace
} // namespace account
