#include "Deployment.h"

#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using account::Deployment;

namespace {
struct DeploymentCase {
    const char* name;
    QByteArray json;  // empty: no file
    std::optional<Deployment> expected;
};

class ReadDeployment : public ::testing::TestWithParam<DeploymentCase> {};

TEST_P(ReadDeployment, ReadsOrSaysWhy) {
    QTemporaryDir dir;
    const QString path = dir.filePath("deployment.json");
    if (!GetParam().json.isEmpty()) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(GetParam().json);
    }
    if (GetParam().expected) {
        EXPECT_EQ(account::readDeployment(path), *GetParam().expected);
    } else {
        EXPECT_FALSE(engine::testing::errorTextOf([&] { account::readDeployment(path); }).isEmpty());
    }
}

const QString kKey = QStringLiteral("aaa.bbb.ccc");

INSTANTIATE_TEST_SUITE_P(All, ReadDeployment, ::testing::Values(
    DeploymentCase{"https", R"({"backend":{"url":"https://p.example.com/","publicKey":"aaa.bbb.ccc"}})",
                   Deployment{QUrl("https://p.example.com"), kKey}},
    DeploymentCase{"closing_slashes", R"({"backend":{"url":"https://p.example.com/api//","publicKey":"aaa.bbb.ccc"}})",
                   Deployment{QUrl("https://p.example.com/api"), kKey}},
    DeploymentCase{"loopback_http", R"({"backend":{"url":"http://127.0.0.1:5555","publicKey":"aaa.bbb.ccc"}})",
                   Deployment{QUrl("http://127.0.0.1:5555"), kKey}},
    DeploymentCase{"remote_http", R"({"backend":{"url":"http://p.example.com","publicKey":"aaa.bbb.ccc"}})", std::nullopt},
    DeploymentCase{"no_key", R"({"backend":{"url":"https://p.example.com"}})", std::nullopt},
    DeploymentCase{"key_not_a_token", R"({"backend":{"url":"https://p.example.com","publicKey":"secret"}})", std::nullopt},
    DeploymentCase{"not_json", "url=https://p.example.com", std::nullopt},
    DeploymentCase{"no_file", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeploymentFilePath, EnvironmentNamesAnotherFile) {
    qunsetenv(account::kDeploymentFileVariable);
    EXPECT_EQ(account::deploymentFilePath("/opt/ombrix"), "/opt/ombrix/deployment.json");
    qputenv(account::kDeploymentFileVariable, "/tmp/demo.json");
    EXPECT_EQ(account::deploymentFilePath("/opt/ombrix"), "/tmp/demo.json");
    qunsetenv(account::kDeploymentFileVariable);
}
} // namespace
