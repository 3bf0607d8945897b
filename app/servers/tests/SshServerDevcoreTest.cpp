/*
 * Follows a login from its stored record to a live server. A test puts a record into the in-memory
 * store, build() turns it into a ServerSshConfig and pins the host key on first contact, and the
 * client sends that config with a monitor, action or deploy call. Outcomes are read from the
 * returned sample or failure, the stored record, the core's call counts and journal, and the files
 * or shim calls left on the server. The deployment tests read the placed files straight from disk,
 * because the server is the same machine.
 */
#include "AnyPacking.h"
#include "AppError.h"
#include "AppLocalizations.h"
#include "CapturedLog.h"
#include "Detach.h"
#include "DevcoreControls.h"
#include "FailureText.h"
#include "HostKeyMismatch.h"
#include "NativeCoreLibrary.h"
#include "PortFinder.h"
#include "Rows.h"
#include "RunTask.h"
#include "ServerActionRequestBuilder.h"
#include "QuickDeploy.h"
#include "ServerSecretStore.h"
#include "SshConfigBuilder.h"
#include "Stream.h"
#include "TestSshServer.h"
#include "TestSupport.h"
#include "XApiClient.h"
#include "XApiClientStart.h"
#include "fakes/MemorySecureStore.h"
#include "x/proxy/proxy.pb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSslCertificate>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

using namespace servers;
using engine::testing::TestSshServer;
using engine::testing::failureOf;
using engine::testing::runTask;
using ::testing::Contains;
using ::testing::Field;
using ::testing::HasSubstr;

namespace {

QString text(const std::string& bytes) { return QString::fromStdString(bytes); }

// The first sample of a MonitorServer stream, or the error that ended it.
struct FirstSample {
    // All three stay empty when the stream completes without a sample or the wait runs out.
    std::optional<x::api::MonitorServerResponse> sample;
    QString error;
    std::optional<int> code;
};

// The SSH settings as the program builds them, and the calls the core makes with them, against
// the run's OpenSSH servers over the development core's loopback TLS API.
class SshServerDevcoreTest : public ::testing::Test {
protected:
    // Members are initialised in declaration order, m_loader, m_library, then m_controls, so the
    // library is loaded before the controls are made for the same path.
    SshServerDevcoreTest() : m_library(m_loader.load()), m_controls(QStringLiteral(DEVCORE_LIBRARY_PATH)) {
        m_controls.reset();
    }
    ~SshServerDevcoreTest() override {
        // The condition never holds, so this pumps events for the full 50 ms and lets queued work
        // run before the controls are reset and the members go away.
        engine::testing::processEventsUntil([] { return false; }, std::chrono::milliseconds(50));
        m_controls.reset();
    }

    void SetUp() override {
        if (!m_sshd) GTEST_SKIP() << TestSshServer::absentReason();
        // No failure becomes an AppError with an empty text, so one comparison both checks the
        // start and prints the reason. As a fatal assertion in SetUp it also keeps the test body
        // from running without a client.
        const QString started =
            failureOf(core::startXApiClient(m_client, {m_loader, m_ports, m_dir.filePath("app.db"), m_status}))
                .value_or(engine::AppError(QString()))
                .text();
        ASSERT_EQ(started, QString());
        m_server.name = QStringLiteral("box");
        m_server.address = QStringLiteral("127.0.0.1");
        m_server.storageKey = QStringLiteral("server_box_7");
    }

    // Every test ends with a look at what the program and the core wrote down.
    void TearDown() override {
        // GoogleTest calls TearDown even after a skip in SetUp, and secrets() dereferences m_sshd.
        if (!m_sshd) return;
        const std::string logged = m_log.text();
        const std::string journal = m_controls.journal().isEmpty()
            ? std::string()
            : QJsonDocument(m_controls.journal()).toJson().toStdString();
        for (const std::string& secret : secrets()) {
            EXPECT_THAT(logged, Not(HasSubstr(secret))) << "in the application log";
            EXPECT_THAT(journal, Not(HasSubstr(secret))) << "in the core's journal";
        }
    }

    // The search for a line break starts at offset 100, beyond the BEGIN line. With a 35-character
    // header and 70-character lines, the break found is at 106 and the sample is the 60 characters
    // from 107. Staying inside one line matters because JSON escapes line breaks, so a sample that
    // spanned two lines would not be found in the journal.
    std::vector<std::string> secrets() const {
        // A line from the middle of each key's Base64 body stands for the key.
        const auto middle = [](const std::string& key) { return key.substr(key.find('\n', 100) + 1, 60); };
        return {m_sshd->password, m_sshd->rsaPassphrase, middle(m_sshd->rsaKey), middle(m_sshd->ed25519Key)};
    }

    // A login with no credential and no pinned host key; the caller adds the credential, and the
    // first build() has to fetch the key.
    SshServerSecrets record() const {
        SshServerSecrets secrets;
        secrets.port = m_sshd->port;
        secrets.user = text(m_sshd->user);
        return secrets;
    }
    // Replaces the whole entry, pin included: storing a fresh record() drops an earlier pin, while
    // changing and storing stored() keeps it.
    void store(const SshServerSecrets& secrets) {
        m_store.entries.insert(m_server.storageKey, sshServerSecretsToJson(secrets));
    }
    // Parses the entry anew on each call, so it shows a pin that the builder wrote through
    // m_secrets, which works on the same store.
    SshServerSecrets stored() const { return sshServerSecretsFromJson(m_store.entries.value(m_server.storageKey)); }
    void storePasswordLogin() {
        auto secrets = record();
        secrets.password = text(m_sshd->password);
        store(secrets);
        m_server.authMethod = db::AuthMethod::password;
    }

    // Changes the store besides returning the config: when the record holds no pin, the host key
    // is fetched and saved, and later builds reuse it.
    x::api::ServerSshConfig build() { return runTask(m_builder.build(m_server)); }

    FirstSample firstSample(const x::api::ServerSshConfig& config) {
        x::api::MonitorServerRequest request;
        *request.mutable_sshconfig() = config;
        request.set_interval(5);
        auto stream = m_client.monitorServer(request);
        FirstSample first;
        bool ended = false;
        // The callbacks write to locals by reference. Those are declared before the subscription,
        // so they are destroyed after it and no callback can reach a dead variable.
        const auto subscription = stream.messages().subscribe(
            [&](const x::api::MonitorServerResponse& sample) {
                // Further samples may arrive before the wait returns; the first one is kept.
                if (!first.sample) first.sample = sample;
            },
            [&](const engine::AppError& error) {
                first.error = error.text();
                first.code = error.code();
                ended = true;
            },
            [&] { ended = true; });
        // A timeout is recorded as a failure but does not stop the test, so callers still check
        // that a sample or an error is there.
        EXPECT_TRUE(engine::testing::processEventsUntil([&] { return first.sample || ended; },
                                                        std::chrono::seconds(20)));
        return first;  // leaving cancels the stream
    }

    // Builds the config anew, so each action uses the record as it stands in the store. Only the
    // action call is inside failureOf; an error while building is not returned as the action's
    // failure.
    std::optional<engine::AppError> act(x::api::ServerActionRequest::Action action) {
        const auto config = build();
        return failureOf(m_client.serverAction(core_api::serverActionRequest(action, config)));
    }

    // Must come before m_shimCallsBefore, whose initialiser reads it.
    const std::optional<TestSshServer> m_sshd = TestSshServer::fromEnvironment();
    // How many shim calls were recorded before this test; the restart test skips that many to find
    // its own.
    std::size_t m_shimCallsBefore = m_sshd ? m_sshd->shimCalls().size() : 0;
    engine::testing::CapturedLog m_log;
    QTemporaryDir m_dir;
    core::NativeCoreLibraryLoader m_loader{QStringLiteral(DEVCORE_LIBRARY_PATH)};
    std::shared_ptr<core::CoreLibrary> m_library;
    core::testing::DevcoreControls m_controls;
    core::SystemPortFinder m_ports;
    engine::ReplayStream<core::CoreStatusEvent> m_status{core::CoreStatusEvent{}};
    // Declared after the loader, the port finder and the status stream it is started with, so it
    // is destroyed before them.
    core::XApiClient m_client{core::geoFilePathsIn(m_dir.path())};
    platform::fakes::MemorySecureStore m_store;
    ServerSecretStore m_secrets{m_store};
    // This callback is how the builder asks for a host key, and the tests count these requests
    // under GetServerPublicKey. It uses m_client through this, so the client has to be declared
    // before the builder and outlive it.
    SshConfigBuilder m_builder{m_secrets, [this](x::api::ServerSshConfig config) {
                                   return m_client.getServerPublicKey(std::move(config));
                               }};
    db::SshServer m_server;
};

TEST_F(SshServerDevcoreTest, EachLoginPinsTheHostKeyOnceAndReadsTheLoad) {
    m_store.entries.insert(commonSshKeyStorageKey(QStringLiteral("deploy")),
                           sshKeySecretsToJson({.sshKey = text(m_sshd->ed25519Key)}));
    auto password = record();
    password.password = text(m_sshd->password);
    auto ownKey = record();
    ownKey.sshKey = text(m_sshd->rsaKey);
    ownKey.passphrase = text(m_sshd->rsaPassphrase);
    // This record carries only the name of the key. The key text is in the separate entry inserted
    // above, so the login works only if the builder looks it up there.
    auto commonKey = record();
    commonKey.globalSshKeyName = QStringLiteral("deploy");
    const struct {
        const char* name;
        db::AuthMethod method;
        SshServerSecrets secrets;
    } cases[] = {
        {"password", db::AuthMethod::password, password},
        {"own key with passphrase", db::AuthMethod::sshKey, ownKey},
        {"common key", db::AuthMethod::sshKey, commonKey},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_server.authMethod = c.method;
        store(c.secrets);
        // The count runs on through the three cases, so each one is measured from its own starting
        // value.
        const int asked = m_controls.count(QStringLiteral("GetServerPublicKey"));

        const auto config = build();
        EXPECT_EQ(config.serverpubkey(), m_sshd->hostKey) << "the pin is the server's key blob, byte for byte";
        // JSON text cannot carry arbitrary bytes, so the record holds the key blob as Base64 while
        // the config holds it raw.
        EXPECT_EQ(stored().pubKey, QString::fromLatin1(QByteArray::fromStdString(m_sshd->hostKey).toBase64()));
        EXPECT_EQ(build().serverpubkey(), m_sshd->hostKey);
        EXPECT_EQ(m_controls.count(QStringLiteral("GetServerPublicKey")), asked + 1) << "asked once, then pinned";

        const auto first = firstSample(config);
        ASSERT_TRUE(first.sample) << first.error.toStdString();
        EXPECT_GT(first.sample->totalmemory(), 0u);
        EXPECT_LE(first.sample->usedmemory(), first.sample->totalmemory());
        EXPECT_GT(first.sample->totaldisk(), 0u);
    }
}

TEST_F(SshServerDevcoreTest, SamplesKeepComingAtTheTestInterval) {
    storePasswordLogin();
    // At 100 ms apart, three samples need about 0.3 seconds once the stream runs; the 60 seconds
    // below are only an upper limit.
    m_controls.configure(QStringLiteral(R"({"monitorIntervalMs": 100})"));
    x::api::MonitorServerRequest request;
    *request.mutable_sshconfig() = build();
    request.set_interval(3600);  // three samples at the request's hour would outlast the wait by far
    auto stream = m_client.monitorServer(request);
    int samples = 0;
    QString error;
    const auto subscription = stream.messages().subscribe(
        [&](const x::api::MonitorServerResponse&) { ++samples; },
        [&](const engine::AppError& e) { error = e.text(); });
    // An error ends the wait as well, so a failed stream is reported with its text at once and not
    // after a minute.
    EXPECT_TRUE(engine::testing::processEventsUntil([&] { return samples >= 3 || !error.isEmpty(); },
                                                    std::chrono::seconds(60)));
    EXPECT_GE(samples, 3) << error.toStdString();
}

// The refusal names both keys as OpenSSH prints them and reads in either language; once the
// user clears the pin, the next contact pins the key the server shows then.
TEST_F(SshServerDevcoreTest, ASwappedHostKeyFailsStatusAndActionsUntilThePinIsCleared) {
    storePasswordLogin();
    build();  // pins the first server's key
    // The same address now answers with other host keys.
    auto secrets = stored();
    // Only the port changes. The pin saved by build() stays in the record, so the config names the
    // first server's key while the port leads to the swapped one.
    secrets.port = m_sshd->swappedPort;
    store(secrets);
    // Taken after the first pin, so any later request for a host key shows as a difference.
    const int asked = m_controls.count(QStringLiteral("GetServerPublicKey"));
    // The first value is the key the server shows now, the second the one that was pinned;
    // reversed, the message would tell the user the opposite.
    const HostKeyMismatch expected{text(m_sshd->swappedHostFingerprint), text(m_sshd->hostFingerprint)};

    const auto first = firstSample(build());
    EXPECT_FALSE(first.sample);
    EXPECT_EQ(hostKeyMismatchOf(first.error), expected) << first.error.toStdString();
    // act() builds a new config for each action, which gives the builder two more chances to
    // replace the pin; the count below shows that it took none.
    for (const auto action : {x::api::ServerActionRequest::ACTION_RESTART, x::api::ServerActionRequest::ACTION_SHUTDOWN}) {
        const auto failure = act(action);
        ASSERT_TRUE(failure);
        EXPECT_EQ(hostKeyMismatchOf(failure->text()), expected) << failure->text().toStdString();
    }
    for (const auto language : {settings::Language::en, settings::Language::zh}) {
        const QString shown = serverErrorText(first.error, settings::AppLocalizations(language));
        EXPECT_TRUE(shown.contains(expected.serverFingerprint) && shown.contains(expected.pinnedFingerprint))
            << shown.toStdString();
        EXPECT_TRUE(shown.contains(language == settings::Language::zh ? QStringLiteral("主机密钥")
                                                                      : QStringLiteral("host key differs")))
            << shown.toStdString();
    }
    EXPECT_EQ(m_controls.count(QStringLiteral("GetServerPublicKey")), asked) << "a mismatch never re-pins";
    EXPECT_EQ(stored().pubKey, QString::fromLatin1(QByteArray::fromStdString(m_sshd->hostKey).toBase64()));
    // Links the stored blob to the text the user sees: decoding the Base64 and hashing it must
    // give the fingerprint named as pinned in the refusal.
    EXPECT_EQ(sshFingerprint(QByteArray::fromBase64(stored().pubKey->toLatin1())), expected.pinnedFingerprint);

    secrets = stored();
    // The optional still holds a value here, an empty text, which counts as not pinned just like a
    // missing one.
    secrets.pubKey = QString();
    store(secrets);
    const auto again = firstSample(build());
    EXPECT_TRUE(again.sample) << again.error.toStdString();
    EXPECT_EQ(m_controls.count(QStringLiteral("GetServerPublicKey")), asked + 1);
    EXPECT_EQ(stored().pubKey, QString::fromLatin1(QByteArray::fromStdString(m_sshd->swappedHostKey).toBase64()));
}

TEST_F(SshServerDevcoreTest, RestartAndShutdownReachTheServerWithThePasswordOnStdin) {
    storePasswordLogin();
    EXPECT_FALSE(act(x::api::ServerActionRequest::ACTION_RESTART));
    EXPECT_FALSE(act(x::api::ServerActionRequest::ACTION_SHUTDOWN));

    // Other suites may act on the same server meanwhile: look for ours among the new calls.
    std::vector<TestSshServer::ShimCall> calls;
    // Each action is expected to leave two records, one for sudo and one for the shutdown it runs,
    // so two actions make four. The result of the wait is not checked, because the matchers below
    // report whatever did not arrive.
    engine::testing::processEventsUntil([&] {
        const auto all = m_sshd->shimCalls();
        // The min keeps the start inside the list if fewer calls are recorded now than when the
        // fixture was made. The list is rebuilt on every poll, so nothing is counted twice.
        calls.assign(all.begin() + static_cast<std::ptrdiff_t>(std::min(m_shimCallsBefore, all.size())), all.end());
        return calls.size() >= 4;
    });
    using Args = std::vector<std::string>;
    // All three fields have to match within one call; a right program in one call and the right
    // input in another do not add up to a match.
    const auto call = [&](const char* program, const Args& args, const std::string& input) {
        return Contains(AllOf(Field(&TestSshServer::ShimCall::program, program),
                              Field(&TestSshServer::ShimCall::arguments, args),
                              Field(&TestSshServer::ShimCall::input, input)));
    };
    // With -S sudo reads the password from standard input up to the line break, and -p with an
    // empty text leaves out the prompt. The shutdown calls below expect empty input, so the
    // password must go no further than sudo.
    EXPECT_THAT(calls, call("sudo", Args{"-S", "-p", "", "shutdown", "-r", "now"}, m_sshd->password + "\n"));
    EXPECT_THAT(calls, call("sudo", Args{"-S", "-p", "", "shutdown", "-h", "now"}, m_sshd->password + "\n"));
    EXPECT_THAT(calls, call("shutdown", Args{"-r", "now"}, ""));
    EXPECT_THAT(calls, call("shutdown", Args{"-h", "now"}, ""));
    // Arguments can be seen in the process list by other users of a machine, so the password may
    // not appear in those of any call.
    for (const auto& c : calls) EXPECT_THAT(c.arguments, Not(Contains(HasSubstr(m_sshd->password)))) << c.program;
}

TEST_F(SshServerDevcoreTest, AWrongPasswordFailsWithTheCoreTextAlone) {
    auto secrets = record();
    secrets.password = QStringLiteral("not-the-password");
    store(secrets);
    m_server.authMethod = db::AuthMethod::password;
    const auto failure = act(x::api::ServerActionRequest::ACTION_RESTART);
    ASSERT_TRUE(failure);
    // Compares the whole text, so a prefix or an added explanation from the client would fail
    // here.
    EXPECT_EQ(failure->text(), QStringLiteral("authentication failed"));
}

// A wrong user name, with the right password, is a login the server refused: the status card
// says so rather than that the connection failed.
TEST_F(SshServerDevcoreTest, AWrongUserNameReadsAsARefusedLogin) {
    storePasswordLogin();
    auto secrets = stored();
    secrets.user = QStringLiteral("no-such-user");
    store(secrets);
    const auto status = firstSample(build());
    ASSERT_FALSE(status.sample);
    EXPECT_TRUE(isLoginRefusedFailure(status.error)) << status.error.toStdString();
    // The two readings exclude each other here: a refused login must not count as a failure that
    // came after the server let the user in.
    EXPECT_FALSE(isServerReachedFailure(status.error));
    const auto en = serverFailure(status.error, settings::AppLocalizations(settings::Language::en), status.code);
    const auto zh = serverFailure(status.error, settings::AppLocalizations(settings::Language::zh), status.code);
    EXPECT_THAT(en.message.toStdString(), HasSubstr("refused the login"));
    EXPECT_THAT(zh.message.toStdString(), HasSubstr("拒绝了登录"));
}

} // namespace

namespace {

// A file that is missing or cannot be opened reads as empty, so a file that never landed fails the
// comparison with its expected content.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(SshServerDevcoreTest, TheClientDeploysTheCertificateTheCoreMadeForItsDomain) {
    storePasswordLogin();
    const auto made = runTask(m_client.generateCert(QStringLiteral("q7v2.example.net")));
    const QSslCertificate certificate(QByteArray::fromStdString(made.cert()));
    ASSERT_FALSE(certificate.isNull());
    EXPECT_EQ(certificate.subjectAlternativeNames().values(QSsl::DnsEntry), QStringList{"q7v2.example.net"});
    // The digest is taken over the certificate's DER form and compared as raw bytes, so certhash
    // is 32 bytes and not hex text.
    EXPECT_EQ(QByteArray::fromStdString(made.certhash()), certificate.digest(QCryptographicHash::Sha256));

    // The server is this machine: what landed there is read here.
    const QString folder = QStringLiteral("/home/%1/ombrix/client-test-%2")
                               .arg(text(m_sshd->user))
                               .arg(QCoreApplication::applicationPid());
    x::api::DeployRequest request;
    *request.mutable_sshconfig() = build();
    (*request.mutable_files())[(folder + "/certs/cert.pem").toStdString()] = made.cert();
    (*request.mutable_files())[(folder + "/certs/key.pem").toStdString()] = made.key();
    request.set_xrayconfig("{}");
    request.set_hysteriaconfig("{}");
    const auto failure = failureOf(m_client.deploy(request));
    // The message is evaluated only when the expectation fails, and in that case failure holds a
    // value.
    EXPECT_FALSE(failure) << failure->text().toStdString();
    EXPECT_EQ(contentOf(folder + "/certs/cert.pem"), QByteArray::fromStdString(made.cert()));
    EXPECT_EQ(contentOf(folder + "/certs/key.pem"), QByteArray::fromStdString(made.key()));
    // Removes what the first deployment placed, so that a cert.pem found after the second one
    // could only come from that one.
    QFile::remove(folder + "/certs/cert.pem");
    QFile::remove(folder + "/certs/key.pem");

    // Once the server answers with other host keys, nothing more is placed there.
    request.mutable_sshconfig()->set_port(m_sshd->swappedPort);
    (*request.mutable_files())[(folder + "/certs/cert.pem").toStdString()] = "after the swap";
    // The request still carries the host key pinned by the first build(); only the port moved,
    // which makes the key check fail before a file is written.
    const auto swapped = failureOf(m_client.deploy(request));
    ASSERT_TRUE(swapped);
    EXPECT_TRUE(hostKeyMismatchOf(swapped->text())) << swapped->text().toStdString();
    EXPECT_FALSE(QFile::exists(folder + "/certs/cert.pem"));
    QDir(folder).removeRecursively();

    // This key was made during the test and is not in secrets(), so TearDown would not look for
    // it. The 40 characters follow the BEGIN line and stay within one line, so escaped line breaks
    // cannot hide a match.
    const std::string journal = QJsonDocument(m_controls.journal()).toJson().toStdString();
    const std::string keyBody = made.key().substr(made.key().find('\n') + 1, 40);
    EXPECT_THAT(journal, Not(HasSubstr(keyBody))) << "the certificate's key stays out of the journal";
}

// The files land in the login's own home as the server reports it, and the configurations name
// them there: the second user's home is not under /home.
TEST_F(SshServerDevcoreTest, AQuickDeploymentPlacesItsFilesAndGivesNodesPinnedToTheCertificate) {
    const std::pair<std::string, std::string> logins[] = {{m_sshd->user, "/home/" + m_sshd->user},
                                                          {m_sshd->otherHomeUser, m_sshd->otherHome}};
    for (const auto& [user, homePath] : logins) {
        SCOPED_TRACE(user);
        auto secrets = record();
        secrets.user = text(user);
        secrets.password = text(m_sshd->password);
        store(secrets);
        m_server.authMethod = db::AuthMethod::password;
        XApiDeployCore core(m_client, m_builder);
        // A fixed seed gives the same sequence on each run and for both logins, so a failure can
        // be repeated.
        QRandomGenerator random(11);
        const auto nodes = runTask(quickDeploy(m_server, QuickDeployServices{m_secrets, core, {}, &random}));
        // Fatal, because the checks below index nodes[0] and nodes[3].
        ASSERT_EQ(nodes.size(), 4);

        // The server is this machine: what landed there is read here.
        const QString home = text(homePath);
        const QByteArray cert = contentOf(home + "/ombrix/certs/cert.pem");
        const QSslCertificate certificate(cert);
        ASSERT_FALSE(certificate.isNull());
        EXPECT_FALSE(contentOf(home + "/ombrix/certs/key.pem").isEmpty());
        // The pin in the node is compared with the certificate read from the server's disk, so
        // what the client will accept and what was really placed there must agree.
        const std::string pinned = nodes[3].config.outbound().transport().tls().pinnedpeercertificatechainsha256(0);
        EXPECT_EQ(QByteArray::fromStdString(pinned), certificate.digest(QCryptographicHash::Sha256));
        EXPECT_EQ(certificate.subjectAlternativeNames().values(QSsl::DnsEntry),
                  QStringList{QString::fromStdString(nodes[3].config.outbound().transport().tls().servername())});

        // The protocol settings are packed in an Any message and have to be unpacked before the id
        // can be read. That id must appear in both server configurations, or the nodes could not
        // log in to what was deployed.
        x::proxy::VmessClientConfig vmess;
        core_api::unpackTo(nodes[0].config.outbound().protocol(), vmess);
        const QByteArray xray = contentOf(home + "/ombrix/xray.json");
        const QByteArray hysteria = contentOf(home + "/ombrix/hysteria.yaml");
        EXPECT_TRUE(xray.contains(QByteArray::fromStdString(vmess.id()))) << xray.toStdString();
        EXPECT_TRUE(xray.contains(QByteArray::number(nodes[0].config.outbound().ports(0).from())));
        EXPECT_TRUE(hysteria.contains(QByteArray::fromStdString(vmess.id())));
        for (const QByteArray& config : {xray, hysteria}) {
            // The path must be absolute and quoted. A leading tilde is expanded by a shell, not by
            // a program that opens the path from its configuration.
            EXPECT_TRUE(config.contains("\"" + home.toUtf8() + "/ombrix/certs/cert.pem\"")) << config.toStdString();
            EXPECT_FALSE(config.contains("~/")) << config.toStdString();
        }
        // Cleans up so that a later run cannot pass on files left by this one.
        for (const char* file : {"/ombrix/certs/cert.pem", "/ombrix/certs/key.pem", "/ombrix/xray.json",
                                 "/ombrix/hysteria.yaml"})
            QFile::remove(home + file);
    }
}

} // namespace

namespace {

// A server that takes the login and then fails reads as what failed there, in either language,
// never as the core being out of reach nor as a failed connection.
TEST_F(SshServerDevcoreTest, FailuresAfterTheLoginSayWhatFailedOnTheServer) {
    storePasswordLogin();
    auto secrets = stored();
    secrets.port = m_sshd->misbehavingPort;
    store(secrets);
    // No config was built before the port changed, so the record has no pin yet and this server's
    // own key is pinned. Otherwise the calls would end in a host key mismatch and never reach the
    // failures meant here.
    const auto config = build();

    const auto status = firstSample(config);
    ASSERT_FALSE(status.sample);
    x::api::DeployRequest request;
    *request.mutable_sshconfig() = config;
    request.set_xrayconfig("{}");
    request.set_hysteriaconfig("{}");
    const auto deployed = failureOf(m_client.deploy(request));
    ASSERT_TRUE(deployed);

    // Text and code are kept exactly as the calls returned them, since serverFailure takes both to
    // choose its message.
    const struct {
        const char* name;
        QString text;
        std::optional<int> code;
        const char* en;
        const char* zh;
    } cases[] = {
        {"unreadable status", status.error, status.code, "status could not be read", "无法读取服务器的状态"},
        {"SFTP fails", deployed->text(), deployed->code(), "SFTP", "SFTP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto en = serverFailure(c.text, settings::AppLocalizations(settings::Language::en), c.code);
        const auto zh = serverFailure(c.text, settings::AppLocalizations(settings::Language::zh), c.code);
        EXPECT_THAT(en.message.toStdString(), HasSubstr(c.en)) << c.text.toStdString();
        EXPECT_THAT(zh.message.toStdString(), HasSubstr(c.zh)) << c.text.toStdString();
        for (const char* wrong : {"core", "Cannot connect", "could not be read. Check that it exists"})
            EXPECT_THAT(en.message.toStdString(), Not(HasSubstr(wrong)));
        // The translated message replaces nothing: the original text stays available unchanged as
        // the detail.
        EXPECT_EQ(en.detail, c.text);
    }
    EXPECT_TRUE(isServerReachedFailure(status.error)) << "the status card does not say the connection failed";
}

} // namespace

namespace {

// A server whose SFTP never answers holds the deployment until the user stops it, and no longer.
TEST_F(SshServerDevcoreTest, ADeploymentToAServerThatNeverAnswersEndsWhenStopped) {
    auto secrets = record();
    secrets.port = m_sshd->misbehavingPort;
    // The user name selects the behaviour on this port: with the first user SFTP fails, as the
    // test above expects, and with this one it hangs.
    secrets.user = text(m_sshd->otherHomeUser);
    secrets.password = text(m_sshd->password);
    store(secrets);
    m_server.authMethod = db::AuthMethod::password;
    x::api::DeployRequest request;
    *request.mutable_sshconfig() = build();
    request.set_xrayconfig("{}");
    request.set_hysteriaconfig("{}");

    std::stop_source stop;
    // The outer optional tells whether the deployment has ended, the inner one whether it ended
    // with an error.
    std::optional<std::optional<engine::AppError>> ended;
    // The coroutine reaches its captures through the lambda object, so that object is a named
    // local that stays alive while the coroutine is suspended. A temporary would be gone by the
    // time it resumes.
    const auto deploy = [&]() -> QCoro::Task<> {
        std::optional<engine::AppError> failure;
        try {
            co_await m_client.deploy(request, stop.get_token());
        } catch (const engine::AppError& error) {
            failure = error;
        }
        ended = failure;
    };
    engine::detach(deploy(), QStringLiteral("deploy"));
    // Here running out of time is the expected result, so a passing test spends the full two
    // seconds.
    EXPECT_FALSE(engine::testing::processEventsUntil([&] { return ended.has_value(); }, std::chrono::seconds(2)))
        << "the server never answers";
    stop.request_stop();
    ASSERT_TRUE(engine::testing::processEventsUntil([&] { return ended.has_value(); }, std::chrono::seconds(10)));
    // Stopping has to surface as an AppError; a normal return would look like a finished
    // deployment.
    ASSERT_TRUE(*ended);
    EXPECT_EQ((*ended)->code(), 1) << (*ended)->text().toStdString();
}

} // namespace
