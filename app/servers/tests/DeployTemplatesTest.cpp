#include "DeployNodes.h"
#include "DeployRandom.h"
#include "AppLocalizations.h"
#include "DeployTemplates.h"
#include "QuickDeployPreset.h"

#include "AnyPacking.h"
#include "x/proxy/proxy.pb.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <yaml-cpp/yaml.h>

using namespace servers;

namespace {

QString asset(const QString& name) {
    QFile file(QStringLiteral(":/servers/configs/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(file.readAll());
}

DeployTemplateValues values(QString uuid = QStringLiteral("0b5c4e52-5d3c-4f0e-9a61-2f3b1a7d9c10")) {
    return DeployTemplateValues{{2001, 2002, 2003, 2004, 2005}, {3001, 3002, 3003, 3004, 3005}, uuid};
}

TEST(RandomPorts, TenDistinctPortsInRangeForEverySeed) {
    for (quint32 seed = 0; seed < 300; ++seed) {
        QRandomGenerator random(seed);
        const QList<int> ports = randomPorts(random);
        ASSERT_EQ(ports.size(), 10);
        EXPECT_EQ(QSet<int>(ports.begin(), ports.end()).size(), 10) << "seed " << seed;
        for (const int port : ports) {
            EXPECT_GE(port, 1024);
            EXPECT_LE(port, 49152);
        }
    }
}

TEST(RandomDomainName, YieldsAllThreeForms) {
    const QRegularExpression hyphenated(QStringLiteral("^[a-z]+-[a-z]+\\.com$"));
    const QRegularExpression numbered(QStringLiteral("^[a-z]+[0-9]{1,3}\\.com$"));
    const QRegularExpression joined(QStringLiteral("^[a-z]+\\.com$"));
    QSet<int> forms;
    for (quint32 seed = 0; seed < 200; ++seed) {
        QRandomGenerator random(seed);
        const QString name = randomDomainName(random);
        if (hyphenated.match(name).hasMatch()) forms.insert(0);
        else if (joined.match(name).hasMatch()) forms.insert(1);
        else if (numbered.match(name).hasMatch()) {
            forms.insert(2);
            EXPECT_LE(name.chopped(4).remove(QRegularExpression(QStringLiteral("^[a-z]+"))).toInt(), 998);
        } else ADD_FAILURE() << name.toStdString();
    }
    EXPECT_EQ(forms.size(), 3);
}

TEST(RandomUuid, IsVersionFourAndNeverRepeats) {
    const QString a = randomUuid();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"))
                    .match(a)
                    .hasMatch())
        << a.toStdString();
    EXPECT_NE(a, randomUuid());
}

TEST(PortableUserName, Table) {
    const struct {
        const char* user;
        bool valid;
    } cases[] = {{"root", true},          {"deploy_user-2", true}, {"_svc", true},      {"", false},
                 {"2admin", false},       {"Admin", false},        {"a\"b", false},     {"../etc", false},
                 {"a/b", false},          {"a b", false},          {"a\nb", false},     {"user.name", false},
                 {"abcdefghijklmnopqrstuvwxyz012345", true},        {"abcdefghijklmnopqrstuvwxyz0123456", false}};
    for (const auto& c : cases) EXPECT_EQ(isPortableUserName(QString::fromUtf8(c.user)), c.valid) << c.user;
}

TEST(DeployTemplates, EveryPlaceholderIsReplacedAndBothFilesParse) {
    const QString xray = fillXrayTemplate(asset(QStringLiteral("1_xray.json")), values());
    const QString hysteria = fillHysteriaTemplate(asset(QStringLiteral("1_hysteria.yaml")), values());
    for (const QString& text : {xray, hysteria}) EXPECT_FALSE(text.contains(QStringLiteral("__"))) << text.toStdString();

    const auto json = nlohmann::json::parse(xray.toStdString());
    const auto& inbounds = json.at("inbounds");
    EXPECT_EQ(inbounds.at(0).at("port"), "2001,2002,2003,2004,2005");
    EXPECT_EQ(inbounds.at(0).at("settings").at("clients").at(0).at("id"), "0b5c4e52-5d3c-4f0e-9a61-2f3b1a7d9c10");
    EXPECT_EQ(inbounds.at(1).at("port"), "3001,3002,3003,3004,3005");
    EXPECT_EQ(inbounds.at(1).at("settings").at("method"), "chacha20-ietf-poly1305");
    EXPECT_EQ(inbounds.at(2).at("port"), 443);
    EXPECT_EQ(inbounds.at(2).at("streamSettings").at("tlsSettings").at("certificates").at(0).at("certificateFile"),
              "~/ombrix/certs/cert.pem");

    const YAML::Node yaml = YAML::Load(hysteria.toStdString());
    EXPECT_EQ(yaml["listen"].as<std::string>(), ":443");
    EXPECT_EQ(yaml["tls"]["key"].as<std::string>(), "~/ombrix/certs/key.pem");
    EXPECT_EQ(yaml["auth"]["password"].as<std::string>(), "0b5c4e52-5d3c-4f0e-9a61-2f3b1a7d9c10");
}

TEST(DeployTemplates, ValuesWithQuotesBackslashesAndLineBreaksStayValues) {
    const QString hostile = QStringLiteral("a\"b\\c\nd: e\r\t\x01\x7f}");
    const QString xray = fillXrayTemplate(asset(QStringLiteral("1_xray.json")), values(hostile));
    const QString hysteria = fillHysteriaTemplate(asset(QStringLiteral("1_hysteria.yaml")), values(hostile));

    const auto json = nlohmann::json::parse(xray.toStdString());
    EXPECT_EQ(json.at("inbounds").at(1).at("settings").at("password"), hostile.toStdString());
    EXPECT_EQ(json.at("inbounds").size(), 3u);
    const YAML::Node yaml = YAML::Load(hysteria.toStdString());
    EXPECT_EQ(yaml["auth"]["password"].as<std::string>(), hostile.toStdString());
    EXPECT_EQ(yaml["tls"]["cert"].as<std::string>(), "~/ombrix/certs/cert.pem");
    EXPECT_EQ(yaml.size(), 3u);
}

TEST(DeployedNodes, FourNodesShareTheUuidAndTheLastTwoPinTheCertificate) {
    const QByteArray hash(32, '\x5a');
    const auto nodes = deployedNodes(QStringLiteral("box"), QStringLiteral("203.0.113.7"),
                                     DeployedInbounds{{2001, 2002, 2003, 2004, 2005}, {3001, 3002, 3003, 3004, 3005},
                                                      QStringLiteral("uuid-1"), QStringLiteral("gohub.com"), hash});
    ASSERT_EQ(nodes.size(), 4);
    const char* tags[] = {"box vmess", "box ss", "box hysteria", "box vless"};
    for (int i = 0; i < 4; ++i) {
        const auto& outbound = nodes[i].config.outbound();
        EXPECT_EQ(outbound.tag(), tags[i]);
        EXPECT_EQ(outbound.address(), "203.0.113.7");
        EXPECT_EQ(nodes[i].id, 0);
        EXPECT_FALSE(nodes[i].subId.has_value());
    }
    const auto& vmessOut = nodes[0].config.outbound();
    ASSERT_EQ(vmessOut.ports_size(), 5);
    EXPECT_EQ(vmessOut.ports(4).from(), 2005u);
    EXPECT_EQ(vmessOut.ports(4).to(), 2005u);
    EXPECT_FALSE(vmessOut.has_transport());
    x::proxy::VmessClientConfig vmess;
    core_api::unpackTo(vmessOut.protocol(), vmess);
    EXPECT_EQ(vmess.id(), "uuid-1");

    x::proxy::ShadowsocksClientConfig ss;
    core_api::unpackTo(nodes[1].config.outbound().protocol(), ss);
    EXPECT_EQ(ss.password(), "uuid-1");
    EXPECT_EQ(ss.ciphertype(), x::proxy::ShadowsocksClientConfig::CHACHA20_POLY1305);
    EXPECT_EQ(nodes[1].config.outbound().ports(0).from(), 3001u);

    x::proxy::Hysteria2ClientConfig hysteria;
    core_api::unpackTo(nodes[2].config.outbound().protocol(), hysteria);
    EXPECT_EQ(hysteria.auth(), "uuid-1");
    x::proxy::VlessClientConfig vless;
    core_api::unpackTo(nodes[3].config.outbound().protocol(), vless);
    EXPECT_EQ(vless.id(), "uuid-1");
    EXPECT_EQ(vless.flow(), "xtls-rprx-vision");
    EXPECT_EQ(vless.encryption(), "none");
    for (const auto* tls : {&hysteria.tlsconfig(), &nodes[3].config.outbound().transport().tls()}) {
        EXPECT_EQ(tls->servername(), "gohub.com");
        EXPECT_TRUE(tls->allowinsecure());
        ASSERT_EQ(tls->pinnedpeercertificatechainsha256_size(), 1);
        EXPECT_EQ(tls->pinnedpeercertificatechainsha256(0), hash.toStdString());
    }
    for (int i : {2, 3}) {
        ASSERT_EQ(nodes[i].config.outbound().ports_size(), 1);
        EXPECT_EQ(nodes[i].config.outbound().ports(0).from(), 443u);
        EXPECT_EQ(nodes[i].config.outbound().ports(0).to(), 443u);
    }
}

TEST(QuickDeployPresets, OnePresetWithItsFourInbounds) {
    ASSERT_EQ(quickDeployPresets().size(), 1);
    const auto& preset = quickDeployPresets().front();
    EXPECT_EQ(preset.id, 1);
    EXPECT_EQ(preset.chinese.title, QStringLiteral("双核四协议"));
    EXPECT_EQ(preset.english.title, QStringLiteral("Dual Core, Four Protocols"));
    ASSERT_EQ(preset.inbounds.size(), 4);
    const settings::AppLocalizations chinese(settings::Language::zh);
    const settings::AppLocalizations english(settings::Language::en);
    EXPECT_EQ(&preset.texts(english), &preset.english);
    EXPECT_EQ(deployInboundLabel(preset.inbounds[3], chinese), QStringLiteral("Vless-XTLS-Vision 443端口"));
    EXPECT_EQ(deployInboundLabel(preset.inbounds[3], english), QStringLiteral("Vless-XTLS-Vision on port 443"));
}

} // namespace
