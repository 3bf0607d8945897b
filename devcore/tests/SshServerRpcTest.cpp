/*
 * Calls the server RPCs through a gRPC stub and compares what they answer with what really
 * happened on the SSH servers. Each fixture test starts from one working login message, changes
 * the field under test, sends it, and then looks at the status, the reply and the traces left
 * behind: files on disk, calls recorded by the shims, or the core's journal. The servers are
 * described by the environment; without them the tests are skipped. The count of shim calls taken
 * at construction separates a test's own commands from earlier ones, and one test drives the SSH
 * session class directly to reach its reply limits.
 */
#include "CoreFixture.h"
#include "HostKeyFingerprint.h"
#include "SshError.h"
#include "SshSession.h"
#include "TestSshServer.h"

#include <libssh/libssh.h>
#include <openssl/evp.h>

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace devcore::tests {
namespace {

using engine::testing::TestSshServer;
using grpc::StatusCode;
using ::testing::Contains;
using ::testing::Field;
using ::testing::HasSubstr;

// The public-key blob of a fresh ECDSA key, a type the test servers have no host key of.
std::string ecdsaKeyBlob() {
    ssh_key raw = nullptr;
    if (ssh_pki_generate(SSH_KEYTYPE_ECDSA_P256, 256, &raw) != SSH_OK) throw std::runtime_error("ssh_pki_generate");
    // The key is owned from here on, so the throw below on a failed export still frees it.
    const std::unique_ptr<ssh_key_struct, void (*)(ssh_key)> key(raw, ssh_key_free);
    char* base64 = nullptr;
    if (ssh_pki_export_pubkey_base64(key.get(), &base64) != SSH_OK) throw std::runtime_error("export");
    // libssh allocated this text, so it goes back through libssh's own free function and not
    // through delete.
    const std::unique_ptr<char, void (*)(char*)> text(base64, ssh_string_free_char);
    const std::string encoded(text.get());
    // Base64 turns every 4 characters into 3 bytes, so this is the full decoded size with padding
    // still counted.
    std::string blob(encoded.size() / 4 * 3, '\0');
    const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(blob.data()),
                                       reinterpret_cast<const unsigned char*>(encoded.data()),
                                       static_cast<int>(encoded.size()));
    // EVP_DecodeBlock counts each '=' as a zero byte, so the padding is taken off here. A P-256
    // blob of 104 bytes is 140 characters ending in one '='; decoding gives 105, the last other
    // character is at index 138, and 140 - 138 - 1 = 1 byte is dropped. Left in, that byte would
    // change the fingerprint computed from the blob.
    blob.resize(static_cast<std::size_t>(length) - (encoded.size() - encoded.find_last_not_of('=') - 1));
    return blob;
}

// The server RPCs over loopback TLS against the run's OpenSSH servers.
class SshServerRpcTest : public CoreFixture {
protected:
    // The skip returns from SetUp before the API server is started, and GoogleTest then leaves out
    // the test body. That is why the bodies can dereference m_sshd without a check of their own.
    void SetUp() override {
        CoreFixture::SetUp();
        if (!m_sshd) GTEST_SKIP() << TestSshServer::absentReason();
        startApiServer();
        m_stub = apiStub();
    }

    // A login that works as it stands, pinned to the main server's host key. Tests copy it and
    // spoil or replace one part, so that a failure can be put down to that part. The sudo password
    // is also the SSH login password: there is no other password field set here.
    x::api::ServerSshConfig passwordLogin() const {
        x::api::ServerSshConfig config;
        config.set_address("127.0.0.1");
        config.set_port(m_sshd->port);
        config.set_username(m_sshd->user);
        config.set_sudopassword(m_sshd->password);
        config.set_serverpubkey(m_sshd->hostKey);
        return config;
    }

    // The first sample of a MonitorServer stream, or the status that ended it first.
    grpc::Status firstSample(const x::api::ServerSshConfig& config, x::api::MonitorServerResponse& sample) {
        x::api::MonitorServerRequest request;
        *request.mutable_sshconfig() = config;
        request.set_interval(5);
        // The deadline covers the whole stream, so a server that sends nothing ends the test with
        // a status instead of hanging it. The context must outlive the stream, hence the local
        // variable.
        auto context = callContext(std::chrono::seconds(20));
        auto stream = m_stub->MonitorServer(context.get(), request);
        // Read gives false when the stream ends without another message; the reason is then
        // available from Finish.
        if (stream->Read(&sample)) {
            // The stream would go on sending samples, so it is cancelled once one has arrived.
            // Finish then reports that cancellation, which says nothing about the sample, so its
            // status is dropped and OK is returned in its place.
            context->TryCancel();
            stream->Finish().ok();
            return grpc::Status::OK;
        }
        return stream->Finish();
    }

    // Sends one restart or shutdown request and hands back its status; the reply itself carries
    // nothing the tests look at.
    grpc::Status action(x::api::ServerActionRequest::Action what, const x::api::ServerSshConfig& config) {
        x::api::ServerActionRequest request;
        request.set_action(what);
        *request.mutable_sshconfig() = config;
        x::api::ServerActionResponse reply;
        // The temporary context lives until the end of the full expression, which is long enough
        // for a blocking call.
        return m_stub->ServerAction(callContext(std::chrono::seconds(20)).get(), request, &reply);
    }

    // The shim calls of program made after the test started, waiting briefly for them to finish.
    std::vector<TestSshServer::ShimCall> shimCallsOf(const std::string& program, std::size_t atLeast) {
        // Every round reads the whole record again and rebuilds the list, so a call is not counted
        // twice. After 50 rounds of 100 ms, about five seconds, it returns what it has, and the
        // caller's matchers report what is absent.
        std::vector<TestSshServer::ShimCall> found;
        for (int i = 0; i < 50; ++i) {
            found.clear();
            const auto calls = m_sshd->shimCalls();
            for (std::size_t k = m_shimCallsBefore; k < calls.size(); ++k)
                if (calls[k].program == program) found.push_back(calls[k]);
            // With atLeast 0 this stops after the first look, so checks that no command ran cost
            // no waiting.
            if (found.size() >= atLeast) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return found;
    }

    const std::optional<TestSshServer> m_sshd = TestSshServer::fromEnvironment();
    // Members are initialised in the order of their declaration, so this must stay below m_sshd,
    // which it reads. The value is an index into the full record: with 7 calls already there,
    // shimCallsOf starts at element 7.
    std::size_t m_shimCallsBefore = m_sshd ? m_sshd->shimCalls().size() : 0;
    std::unique_ptr<x::api::Api::Stub> m_stub;
};

// The host key is presented during the key exchange, before any user authentication, so a user
// name that does not exist and a login without credentials must not matter.
TEST_F(SshServerRpcTest, GetServerPublicKeyAnswersTheHostKeyBlobWithoutLoggingIn) {
    x::api::GetServerPublicKeyRequest request;
    request.mutable_sshconfig()->set_address("127.0.0.1");
    request.mutable_sshconfig()->set_port(m_sshd->port);
    request.mutable_sshconfig()->set_username("nobody-here");  // no credentials at all
    x::api::GetServerPublicKeyResponse reply;
    const auto status = m_stub->GetServerPublicKey(callContext().get(), request, &reply);
    ASSERT_TRUE(status.ok()) << status.error_message();
    // The reply has the same raw form as the pin in a login message, so a client can store it and
    // send it back unchanged.
    EXPECT_EQ(reply.publickey(), m_sshd->hostKey);
}

TEST_F(SshServerRpcTest, PasswordAndBothKeysLogIn) {
    const auto withKey = [&](const std::string& key, const std::string& passphrase) {
        auto config = passwordLogin();
        // With the password left in, a key that was ignored could go unnoticed because the
        // password would log in instead.
        config.clear_sudopassword();
        config.set_sshkey(key);
        config.set_sshkeypassphrase(passphrase);
        return config;
    };
    const struct {
        const char* name;
        x::api::ServerSshConfig config;
    } cases[] = {
        {"password", passwordLogin()},
        {"ed25519 key", withKey(m_sshd->ed25519Key, "")},
        {"rsa key with its passphrase", withKey(m_sshd->rsaKey, m_sshd->rsaPassphrase)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        x::api::MonitorServerResponse sample;
        const auto status = firstSample(c.config, sample);
        // The assertion ends the test at the first login that fails, since the figures below mean
        // nothing without a sample.
        ASSERT_TRUE(status.ok()) << status.error_message();
        // The real figures depend on the machine, so only their relations are checked: totals
        // above zero, used at most the total, and the processor load as a percentage.
        EXPECT_GT(sample.totalmemory(), 0u);
        EXPECT_LE(sample.usedmemory(), sample.totalmemory());
        EXPECT_GT(sample.totaldisk(), 0u);
        EXPECT_LE(sample.useddisk(), sample.totaldisk());
        EXPECT_LE(sample.cpu(), 100u);
    }
}

TEST_F(SshServerRpcTest, BadCredentialsFailWithoutEchoingThem) {
    auto wrongPassword = passwordLogin();
    wrongPassword.set_sudopassword("not-the-password");
    // The right password stays in this login beside the unreadable key. The expected failure
    // therefore also shows that the core does not fall back to the password when a key was given.
    auto wrongPassphrase = passwordLogin();
    wrongPassphrase.set_sshkey(m_sshd->rsaKey);
    wrongPassphrase.set_sshkeypassphrase("not-the-passphrase");
    auto nothing = passwordLogin();
    nothing.clear_sudopassword();
    const struct {
        const char* name;
        x::api::ServerSshConfig config;
        // An unreadable key is a FAILED_PRECONDITION because it is found out on the core's side,
        // while a refused or absent credential is UNAUTHENTICATED.
        StatusCode code;
        const char* message;
    } cases[] = {
        {"wrong password", wrongPassword, StatusCode::UNAUTHENTICATED, "authentication failed"},
        {"wrong passphrase", wrongPassphrase, StatusCode::FAILED_PRECONDITION, "cannot read the private key"},
        {"no credentials", nothing, StatusCode::UNAUTHENTICATED, "no password or key"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        x::api::MonitorServerResponse sample;
        const auto status = firstSample(c.config, sample);
        EXPECT_EQ(status.error_code(), c.code);
        EXPECT_THAT(status.error_message(), HasSubstr(c.message));
        // "not-the-pass" is the common start of both wrong secrets, so one check covers the
        // password and the passphrase.
        EXPECT_THAT(status.error_message(), Not(HasSubstr("not-the-pass")));
    }
}

// The server has more than one host key. If the key exchange settled on another one than the
// pinned RSA key, its blob would differ from the pin and the login would be refused, so the sample
// shows that the pin steers the negotiation.
TEST_F(SshServerRpcTest, APinnedRsaHostKeyIsNegotiatedThoughTheServerPrefersEd25519) {
    auto config = passwordLogin();
    config.set_serverpubkey(m_sshd->hostRsaKey);
    x::api::MonitorServerResponse sample;
    const auto status = firstSample(config, sample);
    EXPECT_TRUE(status.ok()) << status.error_message();
}

// The refusal names both keys by their fingerprints as OpenSSH prints them: the server's and the
// pinned one. A pin of a type the server no longer has is told apart the same way.
TEST_F(SshServerRpcTest, AnotherHostKeyFailsStatusAndActionsBeforeLoggingIn) {
    // Generated once and kept, because the pin sent and the fingerprint expected in the message
    // must come from the same key.
    const std::string ecdsaPin = ecdsaKeyBlob();
    const struct {
        const char* name;
        std::string pin;
        std::string pinnedFingerprint;
    } pins[] = {
        {"same type", m_sshd->hostKey, m_sshd->hostFingerprint},
        {"a type the server lacks", ecdsaPin, hostKeyFingerprint(ecdsaPin)},
    };
    for (const auto& pin : pins) {
        SCOPED_TRACE(pin.name);
        auto swapped = passwordLogin();
        // Only the port changes: the other server shows a different host key while the user and
        // password remain valid, so nothing but the pin can cause the refusal.
        swapped.set_port(m_sshd->swappedPort);
        swapped.set_serverpubkey(pin.pin);
        // The message is compared in full below, so the order matters too: the server's own key
        // comes first and the pinned one second.
        const std::string mismatch = "host key mismatch: the server's host key is " + m_sshd->swappedHostFingerprint +
                                     ", the pinned one is " + pin.pinnedFingerprint;
        x::api::MonitorServerResponse sample;
        const auto monitored = firstSample(swapped, sample);
        EXPECT_EQ(monitored.error_code(), StatusCode::PERMISSION_DENIED);
        EXPECT_EQ(monitored.error_message(), mismatch);
        // Both actions are tried because either one getting past the check would act on a machine
        // that is not the pinned one.
        for (const auto what : {x::api::ServerActionRequest::ACTION_RESTART, x::api::ServerActionRequest::ACTION_SHUTDOWN}) {
            const auto acted = action(what, swapped);
            EXPECT_EQ(acted.error_code(), StatusCode::PERMISSION_DENIED);
            EXPECT_EQ(acted.error_message(), mismatch);
        }
    }
    // A login without any pin is a different case from a wrong pin: there is nothing to compare,
    // so it gets a code and a message of its own and no connection to an unknown host key is
    // accepted for an action.
    auto unpinned = passwordLogin();
    unpinned.clear_serverpubkey();
    const auto acted = action(x::api::ServerActionRequest::ACTION_RESTART, unpinned);
    EXPECT_EQ(acted.error_code(), StatusCode::FAILED_PRECONDITION);
    EXPECT_EQ(acted.error_message(), "no pinned host key");
    // The swapped server's log would show a login; the shims show that no command ran.
    EXPECT_TRUE(shimCallsOf("sudo", 0).empty());
}

// The expected fingerprints come from the environment and not from the function under test. This
// check matters to the mismatch test above, which uses the function to build one of its expected
// messages. It needs no core, so it is a plain test with its own skip.
TEST(HostKeyFingerprint, IsOpenSshsSha256Form) {
    const auto sshd = TestSshServer::fromEnvironment();
    if (!sshd) GTEST_SKIP() << TestSshServer::absentReason();
    EXPECT_EQ(hostKeyFingerprint(sshd->hostKey), sshd->hostFingerprint);
    EXPECT_EQ(hostKeyFingerprint(sshd->swappedHostKey), sshd->swappedHostFingerprint);
}

TEST_F(SshServerRpcTest, ActionsRunShutdownThroughSudoWithThePasswordOnStdin) {
    ASSERT_TRUE(action(x::api::ServerActionRequest::ACTION_RESTART, passwordLogin()).ok());
    ASSERT_TRUE(action(x::api::ServerActionRequest::ACTION_SHUTDOWN, passwordLogin()).ok());
    using Args = std::vector<std::string>;
    // Two calls are awaited because the shims may still be writing their records when the RPCs
    // have returned.
    const auto sudo = shimCallsOf("sudo", 2);
    // Arguments and standard input are matched within one recorded call. Separate checks would
    // also pass if the right arguments and the password belonged to different calls.
    const auto sudoWith = [&](const Args& args) {
        return Contains(AllOf(Field(&TestSshServer::ShimCall::arguments, args),
                              Field(&TestSshServer::ShimCall::input, m_sshd->password + "\n")));
    };
    // With -S sudo reads the password from standard input, and -p with an empty string keeps the
    // prompt out of the error output.
    EXPECT_THAT(sudo, sudoWith(Args{"-S", "-p", "", "shutdown", "-r", "now"}));
    EXPECT_THAT(sudo, sudoWith(Args{"-S", "-p", "", "shutdown", "-h", "now"}));
    // These records show that the command behind sudo was reached, with the sudo options no longer
    // among its arguments.
    const auto shutdown = shimCallsOf("shutdown", 2);
    EXPECT_THAT(shutdown, Contains(Field(&TestSshServer::ShimCall::arguments, Args{"-r", "now"})));
    EXPECT_THAT(shutdown, Contains(Field(&TestSshServer::ShimCall::arguments, Args{"-h", "now"})));
    // Arguments can be seen by other users in the process list, so the password must not be in
    // those of any program. The loop goes through the whole record, calls from before this test
    // included.
    for (const auto& call : m_sshd->shimCalls())
        EXPECT_THAT(call.arguments, Not(Contains(HasSubstr(m_sshd->password)))) << call.program;
}

TEST_F(SshServerRpcTest, SamplesFollowTheTestIntervalUntilCancelled) {
    // The setting overrides the interval of the request; configure answers with an error text, so
    // an empty one means it was accepted.
    ASSERT_EQ(m_core.configure({{"monitorIntervalMs", 100}}), "");
    x::api::MonitorServerRequest request;
    *request.mutable_sshconfig() = passwordLogin();
    // At the request's hour three samples would outlast the call's deadline by far.
    request.set_interval(3600);
    auto context = callContext(std::chrono::seconds(60));
    auto stream = m_stub->MonitorServer(context.get(), request);
    // Three samples need two full intervals: about 200 ms with the setting, but two hours at the
    // request's 3600 seconds, far past the 60 second deadline.
    std::vector<x::api::MonitorServerResponse> samples(3);
    for (auto& sample : samples) ASSERT_TRUE(stream->Read(&sample)) << "the request's interval was used";
    // The traffic figures must not fall from the first sample to the last. Equality is allowed, as
    // the machine may be idle for that short time.
    EXPECT_GE(samples[2].netinusage(), samples[0].netinusage());
    EXPECT_GE(samples[2].netoutusage(), samples[0].netoutusage());
    context->TryCancel();
    x::api::MonitorServerResponse more;
    // Samples that were already on their way can still arrive after the cancel. They are read off
    // until Read gives false, and then Finish has the final status.
    while (stream->Read(&more)) {}
    EXPECT_EQ(stream->Finish().error_code(), StatusCode::CANCELLED);
}

// Reads in binary mode so that no byte is translated. A file that cannot be opened gives an empty
// string, so a comparison with expected content fails instead of throwing.
std::string contentOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(SshServerRpcTest, DeployPlacesTheFilesAndBothConfigurationsByteForByte) {
    // The server runs on this machine: its files are read here directly.
    const std::string home = "/home/" + m_sshd->user;
    // The API port makes the folder differ between runs that are going on at the same time, so the
    // removal at the end does not touch the files of another run.
    const std::string folder = home + "/ombrix/devcore-test-" + std::to_string(m_apiPort);
    // The length is given because the text starts with a NUL, at which a plain C string would end.
    // The 13 bytes are five escaped ones, seven of " binary" and the literal's closing NUL, so the
    // content also ends with a NUL.
    const std::string binary("\x00\x01\xff\n\r binary", 13);
    const std::string big(100000, 'k');  // more than one SFTP write
    x::api::DeployRequest request;
    *request.mutable_sshconfig() = passwordLogin();
    (*request.mutable_files())[folder + "/certs/cert.pem"] = binary;
    (*request.mutable_files())[folder + "/certs/key.pem"] = big;
    const std::string marker = "port-" + std::to_string(m_apiPort);
    request.set_xrayconfig(R"({"inbounds": [{"tag": ")" + marker + "\"}]}");
    request.set_hysteriaconfig("listen: \"" + marker + "\"\n");
    x::api::DeployResponse reply;
    const auto status = m_stub->Deploy(callContext(std::chrono::seconds(20)).get(), request, &reply);
    ASSERT_TRUE(status.ok()) << status.error_message();

    EXPECT_EQ(contentOf(folder + "/certs/cert.pem"), binary);
    EXPECT_EQ(contentOf(folder + "/certs/key.pem"), big);
    // Other suites deploy to the same user: ours is the last write, or a later one of theirs.
    const std::string xray = contentOf(home + "/ombrix/xray.json");
    const std::string hysteria = contentOf(home + "/ombrix/hysteria.yaml");
    EXPECT_FALSE(xray.empty());
    EXPECT_FALSE(hysteria.empty());
    const auto owner = std::filesystem::status(folder + "/certs/key.pem").permissions();
    // The private key must not be readable by other users of the server, whatever its other
    // permission bits are.
    EXPECT_EQ(owner & std::filesystem::perms::others_read, std::filesystem::perms::none);
    EXPECT_TRUE(shimCallsOf("sudo", 0).empty()) << "deploying runs no command";
    std::filesystem::remove_all(folder);
}

// "~/" names the login's own home as the server reports it, in file paths and in the quoted paths
// of both configurations; the second user's home is not under /home.
TEST_F(SshServerRpcTest, DeployPutsHomePathsInTheUsersOwnHome) {
    // Both users are logged in with the same password, since only the user name is replaced below.
    const struct {
        std::string user;
        std::string home;
    } logins[] = {{m_sshd->user, "/home/" + m_sshd->user}, {m_sshd->otherHomeUser, m_sshd->otherHome}};
    const std::string sub = "ombrix/devcore-home-" + std::to_string(m_apiPort);
    for (const auto& login : logins) {
        SCOPED_TRACE(login.user);
        x::api::DeployRequest request;
        *request.mutable_sshconfig() = passwordLogin();
        request.mutable_sshconfig()->set_username(login.user);
        (*request.mutable_files())["~/" + sub + "/cert.pem"] = "cert of " + login.user;
        // A "~/" that opens a quoted value is replaced by the home folder. The note has one in the
        // middle of its text, which is no path and must come through unchanged.
        request.set_xrayconfig(R"({"certificateFile": "~/)" + sub + R"(/cert.pem", "note": "a ~/b"})");
        request.set_hysteriaconfig("tls:\n  cert: \"~/" + sub + "/cert.pem\"\n");
        x::api::DeployResponse reply;
        const auto status = m_stub->Deploy(callContext(std::chrono::seconds(20)).get(), request, &reply);
        ASSERT_TRUE(status.ok()) << status.error_message();

        const std::string placed = login.home + "/" + sub + "/cert.pem";
        EXPECT_EQ(contentOf(placed), "cert of " + login.user);
        if (login.user == m_sshd->otherHomeUser) {
            // Only this suite deploys as the second user, so its configurations are ours.
            EXPECT_EQ(contentOf(login.home + "/ombrix/xray.json"),
                      R"({"certificateFile": ")" + placed + R"(", "note": "a ~/b"})");
            EXPECT_EQ(contentOf(login.home + "/ombrix/hysteria.yaml"), "tls:\n  cert: \"" + placed + "\"\n");
        }
        // For the second user this checks that the home was not guessed as /home plus the name.
        // For the first user that folder is the real home, so the second half is false and the
        // check passes.
        EXPECT_FALSE(std::filesystem::exists("/home/" + login.user + "/" + sub) && login.home != "/home/" + login.user);
        std::filesystem::remove_all(login.home + "/" + sub);
    }
}

TEST_F(SshServerRpcTest, DeployRefusesUnsafePathsAndOtherHostKeysBeforeWritingAnything) {
    const std::string folder = "/home/" + m_sshd->user + "/ombrix/devcore-refused-" + std::to_string(m_apiPort);
    const struct {
        const char* name;
        // A std::string and not a C string, because one case holds a NUL: its length of 4 counts
        // '/', 'a', the NUL and 'b', so the path is not cut short before it is sent.
        std::string path;
        bool swapped;
        StatusCode code;
        const char* message;
    } cases[] = {
        {"relative", "ombrix/cert.pem", false, StatusCode::INVALID_ARGUMENT, "file paths must be absolute"},
        {"climbs out of the home", "~/../../etc/cert.pem", false, StatusCode::INVALID_ARGUMENT, "file paths must be absolute"},
        {"another user's home", "~root/cert.pem", false, StatusCode::INVALID_ARGUMENT, "file paths must be absolute"},
        {"climbs out", folder + "/../../../etc/cert.pem", false, StatusCode::INVALID_ARGUMENT, "file paths must be absolute"},
        {"a folder", folder + "/", false, StatusCode::INVALID_ARGUMENT, "file paths must be absolute"},
        {"a NUL inside", folder + std::string("/a\0b", 4), false, StatusCode::INVALID_ARGUMENT, "file paths must be absolute"},
        {"other host key", folder + "/cert.pem", true, StatusCode::PERMISSION_DENIED, "host key mismatch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        x::api::DeployRequest request;
        *request.mutable_sshconfig() = passwordLogin();
        // The pin stays that of the main server, so this valid path is refused for the host key
        // alone.
        if (c.swapped) request.mutable_sshconfig()->set_port(m_sshd->swappedPort);
        (*request.mutable_files())[folder + "/first.pem"] = "fine";
        (*request.mutable_files())[c.path] = "content";
        x::api::DeployResponse reply;
        const auto status = m_stub->Deploy(callContext(std::chrono::seconds(20)).get(), request, &reply);
        EXPECT_EQ(status.error_code(), c.code);
        EXPECT_THAT(status.error_message(), HasSubstr(c.message));
        // Every case also sends a valid first.pem. Had the core written files while still checking
        // the others, that one would have created the folder.
        EXPECT_FALSE(std::filesystem::exists(folder)) << "nothing was written";
    }
}

// A reply past what the operation can use is refused as it arrives, on either stream, and no
// more of it is read; one within the limit comes whole.
TEST_F(SshServerRpcTest, AReplyPastItsLimitIsRefusedNotReadWhole) {
    const x::api::ServerSshConfig config = passwordLogin();
    // The session is used in two steps: the constructor gets the pinned host key checked, and
    // login must follow before any command is run.
    SshSession session(config, SshSession::HostKey::pinned);
    session.login(config);
    // Output and error output each have a limit of their own, 4096 bytes here.
    const SshSession::ReplyLimit limit{4096, 4096};
    const struct {
        const char* command;
        const char* stream;
    } cases[] = {{"head -c 104857600 /dev/zero", "of output"}, {"head -c 104857600 /dev/zero >&2", "of error output"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        try {
            // The commands offer 100 MiB each. All runs share one session, so the later ones also
            // show that a refused reply leaves it usable.
            const auto result = session.run(c.command, limit);
            ADD_FAILURE() << "read " << result.output.size() + result.errors.size() << " bytes";
        } catch (const SshError& e) {
            EXPECT_EQ(e.code(), StatusCode::RESOURCE_EXHAUSTED);
            EXPECT_THAT(std::string(e.what()), HasSubstr("more than 4096 bytes"));
            EXPECT_THAT(std::string(e.what()), HasSubstr(c.stream));
        }
    }
    // Exactly 4096 bytes on each stream still pass, 8192 together, so the limit is inclusive and
    // is not shared between the streams.
    const auto exact = session.run("head -c 4096 /dev/zero; head -c 4096 /dev/zero >&2", limit);
    EXPECT_EQ(exact.output.size(), 4096u);
    EXPECT_EQ(exact.errors.size(), 4096u);
    EXPECT_EQ(exact.exitStatus, 0);
}

TEST_F(SshServerRpcTest, TheJournalHoldsNoPasswordOrKey) {
    auto keyLogin = passwordLogin();
    keyLogin.set_sshkey(m_sshd->rsaKey);
    keyLogin.set_sshkeypassphrase(m_sshd->rsaPassphrase);
    x::api::MonitorServerResponse sample;
    // This login succeeds, while the action and the deployment below are refused for their host
    // key. The journal is thus checked for secrets after both outcomes.
    ASSERT_TRUE(firstSample(keyLogin, sample).ok());
    auto swapped = passwordLogin();
    swapped.set_port(m_sshd->swappedPort);
    EXPECT_FALSE(action(x::api::ServerActionRequest::ACTION_RESTART, swapped).ok());
    x::api::DeployRequest deploy;
    *deploy.mutable_sshconfig() = swapped;
    (*deploy.mutable_files())["/home/" + m_sshd->user + "/ombrix/certs/key.pem"] = m_sshd->ed25519Key;
    x::api::DeployResponse deployed;
    EXPECT_FALSE(m_stub->Deploy(callContext().get(), deploy, &deployed).ok());
    const std::string journal = m_core.journal().dump();
    // Without this check an empty journal would pass all the ones that follow.
    ASSERT_THAT(journal, HasSubstr("MonitorServer"));
    EXPECT_THAT(journal, Not(HasSubstr(m_sshd->password)));
    EXPECT_THAT(journal, Not(HasSubstr(m_sshd->rsaPassphrase)));
    // A line from the middle of the key's Base64 body.
    const std::string keyLine = m_sshd->rsaKey.substr(m_sshd->rsaKey.find('\n', 100) + 1, 60);
    EXPECT_THAT(journal, Not(HasSubstr(keyLine)));
    // Skips past the first 100 characters to the next line break and takes 60 from the start of
    // that line. The piece must not span a line break: the JSON dump writes it as an escape, so
    // the text would not be found even if the key were there.
    const std::string deployedKey = m_sshd->ed25519Key.substr(m_sshd->ed25519Key.find('\n', 100) + 1, 60);
    EXPECT_THAT(journal, Not(HasSubstr(deployedKey))) << "files are kept out too";
}

} // namespace
} // namespace devcore::tests
