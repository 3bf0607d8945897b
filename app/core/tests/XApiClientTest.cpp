/*
 * Exercises XApiClient from start-up to shutdown: its gRPC calls, the status it pushes, its geo
 * file handling and the way it reports errors. The fixture builds a client that is not yet
 * started. A test sets the development core's answers through DevcoreControls, calls start() where
 * it needs a running server, makes its calls, and reads back the requests the core recorded.
 * Recording doubles for ports and notices show what the client asked for and what it told the
 * user. Failures meant for the start itself must be configured before start() runs.
 */
#include "XApiClient.h"

#include "ApiClient.h"
#include "ApiTestDoubles.h"
#include "CoreLibraryBindings.h"
#include "DevcoreControls.h"
#include "NativeCoreLibrary.h"
#include "Stream.h"
#include "TaskRunner.h"
#include "TestSupport.h"
#include "TlsCertificate.h"
#include "XApiClientStart.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <grpcpp/create_channel.h>
#include <grpcpp/security/credentials.h>
#include <gtest/gtest.h>

// The API client against the development core over loopback TLS, started as the application
// starts it.
namespace core {
namespace {

using engine::testing::drainEvents;
using engine::testing::processEventsUntil;
using testing::DevcoreControls;
using testing::failureOf;
using testing::resultOf;

// Builds the setting that makes one core method fail: {"failures": {name: {"message": ...,
// "count": n}}}. The first `count` calls fail with the message and later ones work, so a count of
// 4 for StartApiServer refuses four starts and lets the fifth through.
QJsonObject failing(const char* name, int count, const char* message) {
    return {{QStringLiteral("failures"),
             QJsonObject{{QString::fromLatin1(name),
                          QJsonObject{{QStringLiteral("message"), QString::fromLatin1(message)},
                                      {QStringLiteral("count"), count}}}}}};
}

// Creates the file, or truncates it, and closes it when `file` goes out of scope. A failed
// ASSERT_TRUE returns from this function only, so the calling test still runs on.
void touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("geo");
}

// GoogleTest builds a new fixture for each test, so the client, the recorded ports and the
// recorded notices start fresh. The core's own settings are reset by hand, at both ends of a test.
class XApiClientTest : public ::testing::Test {
protected:
    // The initialiser of m_library calls m_loader.load(), which works because m_loader is declared
    // first and members are built in declaration order.
    XApiClientTest() : m_library(m_loader.load()), m_controls(QStringLiteral(DEVCORE_LIBRARY_PATH)) { m_controls.reset(); }
    // This body runs before the members are destroyed, so m_client still exists while the
    // remaining events are drained. Draining comes before the count, so that work still queued has
    // its chance to finish first. The final reset keeps this test's settings from the next one.
    ~XApiClientTest() override {
        drainEvents();
        EXPECT_EQ(m_controls.outstanding(), 0);
        m_controls.reset();
    }

    // Starts m_client with the fixture's doubles and gives the error text, or an empty string on
    // success. Tests that need a server wrap it in ASSERT_EQ, since their later calls have no
    // meaning without one.
    QString start() {
        return failureOf(startXApiClient(m_client, {m_loader, m_ports, m_dir.filePath("x_database.sqlite"), m_status}));
    }

    // The failure of every operation, in one list.
    QStringList everyOperationFails(XApiClient& client) {
        // One entry is added per call, twelve in all, in a fixed order. The tests compare the list
        // with QStringList(12, error), so an operation added here means changing that count in
        // both of them.
        QString failure;
        QStringList failures;
        failures << failureOf(client.uploadLog({}));
        resultOf(client.speedTest({}), failure);
        failures << failure;
        resultOf(client.decode(QStringLiteral("vmess://")), failure);
        failures << failure;
        resultOf(client.handlerUsable({}), failure);
        failures << failure;
        resultOf(client.updateSubscription({}), failure);
        failures << failure;
        resultOf(client.download({}), failure);
        failures << failure;
        failures << failureOf(client.processGeoFiles());
        resultOf(client.defaultNicHasGlobalV6(), failure);
        failures << failure;
        resultOf(client.lookupGeoIp({}), failure);
        failures << failure;
        failures << failureOf(client.serverAction({}));
        resultOf(client.generateCert(QStringLiteral("a.example.com")), failure);
        failures << failure;
        failures << failureOf(client.deploy({}));
        return failures;
    }

    // Holds the database path and the geo files. It is declared first and so destroyed last, after
    // the client that was given paths inside it.
    QTemporaryDir m_dir;
    NativeCoreLibraryLoader m_loader{QStringLiteral(DEVCORE_LIBRARY_PATH)};
    std::shared_ptr<CoreLibrary> m_library;
    DevcoreControls m_controls;
    // Keeps every port it gives out in `handedOut`, so the number of start attempts can be
    // counted.
    testing::RecordingPortFinder m_ports;
    // Already holds `disconnected` when the client starts, which is why the first status the
    // server hears is "off".
    engine::ReplayStream<CoreStatusEvent> m_status{CoreStatusEvent{YxStatus::disconnected}};
    testing::RecordingNotices m_notices;
    // Declared last and so destroyed first: it holds a pointer to m_notices, which must outlive
    // it.
    XApiClient m_client{geoFilePathsIn(m_dir.path()), &m_notices};
};

TEST_F(XApiClientTest, StartsTheServerAndAnswersOverTheTlsChannel) {
    // Set before start(), so the answers are in place for the first call that needs them.
    m_controls.configure({{QStringLiteral("hasGlobalV6"), true},
                          {QStringLiteral("geoip"), QJsonObject{{QStringLiteral("1.1.1.1"), QStringLiteral("AU")}}}});
    ASSERT_EQ(start(), QString());
    // One port handed out means that the first attempt succeeded, with no retry.
    ASSERT_EQ(m_ports.handedOut.size(), 1u);
    EXPECT_EQ(m_client.port(), m_ports.handedOut[0]);
    EXPECT_TRUE(m_notices.shown.isEmpty());

    const auto config = m_controls.requests(QStringLiteral("StartApiServer"));
    // The ASSERT stops the test here when nothing was recorded, before config[0] is read.
    ASSERT_EQ(config.size(), 1);
    EXPECT_EQ(config[0][QStringLiteral("listenAddr")].toString(),
              QStringLiteral("127.0.0.1:%1").arg(m_client.port()));
    EXPECT_EQ(config[0][QStringLiteral("geoipPath")].toString(), m_dir.filePath(QStringLiteral("geoip.dat")));
    EXPECT_EQ(config[0][QStringLiteral("tunName")].toString(), QStringLiteral("xtun"));
    EXPECT_EQ(config[0][QStringLiteral("logLevel")].toInt(), 3);
    EXPECT_EQ(config[0][QStringLiteral("dbPath")].toString(), m_dir.filePath(QStringLiteral("x_database.sqlite")));
    EXPECT_TRUE(config[0][QStringLiteral("bindToDefaultNic")].toBool());

    QString failure;
    EXPECT_EQ(resultOf(m_client.defaultNicHasGlobalV6(), failure), std::optional<bool>(true)) << failure.toStdString();

    touch(m_client.geoFiles().geoip);  // present: no download, no message
    x::api::GeoIPRequest lookup;
    lookup.add_ips("1.1.1.1");
    lookup.add_ips("10.0.0.1");
    const auto countries = resultOf(m_client.lookupGeoIp(lookup), failure);
    ASSERT_TRUE(countries) << failure.toStdString();
    EXPECT_EQ(countries->countries_size(), 2);
    EXPECT_EQ(countries->countries(0), "AU");
    EXPECT_EQ(countries->countries(1), "");
    EXPECT_TRUE(m_notices.shown.isEmpty());
}

TEST_F(XApiClientTest, FourRefusedPortsThenTheFifthServes) {
    // Four refusals use up handedOut[0] to handedOut[3]. The fifth attempt gets handedOut[4],
    // which must be the port the client reports.
    m_controls.configure(failing("StartApiServer", 4, "listen: address in use"));
    ASSERT_EQ(start(), QString());
    ASSERT_EQ(m_ports.handedOut.size(), 5u);
    EXPECT_EQ(m_client.port(), m_ports.handedOut[4]);
    QString failure;
    // A real call shows that the channel goes to the fifth port and not to one of the refused
    // ones.
    EXPECT_TRUE(resultOf(m_client.defaultNicHasGlobalV6(), failure)) << failure.toStdString();
}

TEST_F(XApiClientTest, FiveRefusedPortsFailTheClientForGood) {
    // One more refusal than in the test above: the fifth attempt fails too, and no sixth port is
    // asked for.
    m_controls.configure(failing("StartApiServer", 5, "listen: address in use"));
    EXPECT_EQ(start(), QString::fromLatin1(kNoPortError));
    EXPECT_EQ(m_ports.handedOut.size(), 5u);
    // The user gets one notice for the whole start, not one per refused port.
    EXPECT_EQ(m_notices.shown, QStringList{QStringLiteral("init failed: ") + kNoPortError});
    // The start error is kept, so calls made afterwards report it instead of waiting for a server.
    EXPECT_EQ(everyOperationFails(m_client), QStringList(12, QString::fromLatin1(kNoPortError)));
}

TEST_F(XApiClientTest, MissingLibraryGivesOneInitErrorThatEveryOperationReports) {
    // The temporary directory has no "data" folder, so loading fails with the system's own text.
    const NativeCoreLibraryLoader missing(m_dir.filePath(QStringLiteral("data/libx.so")));
    testing::RecordingNotices notices;
    // A client of its own with its own notices; the fixture's m_client stays unstarted here.
    XApiClient client(geoFilePathsIn(m_dir.path()), &notices);
    const QString error = failureOf(startXApiClient(client, {missing, m_ports, QString(), m_status}));

    EXPECT_TRUE(error.contains(QStringLiteral("No such file or directory"))) << error.toStdString();
    EXPECT_EQ(notices.shown, QStringList{QStringLiteral("init failed: ") + error});
    // The library is loaded before a port is looked for, so a failed load asks for none.
    EXPECT_TRUE(m_ports.handedOut.empty());
    EXPECT_EQ(everyOperationFails(client), QStringList(12, error));
}

TEST_F(XApiClientTest, CertificateErrorIsTheInitErrorAndIsGivenBack) {
    // The certificate is made before the server starts. The core's text comes back unchanged as
    // the start error, and no StartApiServer request follows.
    m_controls.configure(failing("GenerateTls", 1, "entropy exhausted"));
    EXPECT_EQ(start(), QStringLiteral("entropy exhausted"));
    EXPECT_TRUE(m_controls.requests(QStringLiteral("StartApiServer")).isEmpty());
    // Checked here as well as in the destructor, so that it holds straight after the failed start,
    // before any further events are drained.
    EXPECT_EQ(m_controls.outstanding(), 0);
}

TEST_F(XApiClientTest, EachCertificateIsNew) {
    QString failure;
    // Works from the loader alone, without a started client.
    const auto first = resultOf(generateTlsCertificate(m_loader), failure);
    const auto second = resultOf(generateTlsCertificate(m_loader), failure);
    // Both results must be present before they are dereferenced below.
    ASSERT_TRUE(first && second) << failure.toStdString();
    EXPECT_TRUE(first->certificate().starts_with("-----BEGIN CERTIFICATE-----"));
    EXPECT_NE(first->certificate(), second->certificate());
    EXPECT_NE(first->key(), second->key());
    const auto pair = clientCertificateCredentials(*first);
    EXPECT_EQ(pair.certificatePem, first->certificate());
    EXPECT_EQ(pair.privateKeyPem, first->key());
}

// The channel is checked from both ends, with a second, unrelated certificate called `stranger`.
// In the first case the caller trusts the right server but presents the stranger's certificate, so
// the server has to refuse it. In the second the caller trusts only the stranger's certificate, so
// it has to refuse the server.
TEST_F(XApiClientTest, OnlyTheGeneratedCertificateOpensTheChannel) {
    ASSERT_EQ(start(), QString());
    const auto started = m_controls.requests(QStringLiteral("StartApiServer"));
    ASSERT_EQ(started.size(), 1);
    // The start request carries the certificate as Base64 of its PEM text. Once decoded it can
    // serve as the root that a caller trusts.
    const std::string serverCertificate =
        QByteArray::fromBase64(started[0][QStringLiteral("clientCert")].toString().toLatin1()).toStdString();
    QString failure;
    const auto stranger = resultOf(generateTlsCertificate(m_loader), failure);
    ASSERT_TRUE(stranger) << failure.toStdString();

    struct Case {
        const char* name;
        std::string trusted;
    };
    for (const Case& c : {Case{"client with another certificate", serverCertificate},
                          Case{"server not issued by the client's certificate", stranger->certificate()}}) {
        SCOPED_TRACE(c.name);
        grpc::SslCredentialsOptions tls;
        tls.pem_root_certs = c.trusted;
        // The same in both cases; only the trusted root changes.
        tls.pem_cert_chain = stranger->certificate();
        tls.pem_private_key = stranger->key();
        core_api::ApiClient other(grpc::CreateChannel("127.0.0.1:" + std::to_string(m_client.port()),
                                                      grpc::SslCredentials(tls)));
        resultOf(other.defaultNICHasGlobalV6({}), failure);
        EXPECT_FALSE(failure.isEmpty());
    }
    // Neither attempt got as far as the core: the calls failed in the connection, not in the
    // method.
    EXPECT_TRUE(m_controls.requests(QStringLiteral("DefaultNICHasGlobalV6")).isEmpty());
}

TEST_F(XApiClientTest, OperationsCalledEarlyWaitForTheStart) {
    m_controls.configure({{QStringLiteral("hasGlobalV6"), true}});
    // Called before start(). Draining the events lets the task run as far as it can, and still no
    // request may reach the core.
    auto early = m_client.defaultNicHasGlobalV6();
    drainEvents();
    EXPECT_TRUE(m_controls.requests(QStringLiteral("DefaultNICHasGlobalV6")).isEmpty());
    ASSERT_EQ(start(), QString());
    QString failure;
    // The waiting task finishes with the real answer once the server is up; the caller does not
    // have to call again.
    EXPECT_EQ(resultOf(std::move(early), failure), std::optional<bool>(true)) << failure.toStdString();
}

TEST_F(XApiClientTest, ServerHearsOnlyConnectedAndDisconnectedInOrder) {
    ASSERT_EQ(start(), QString());
    QList<bool> expected{false};  // the status the stream held when the client started
    for (int round = 0; round < 4; ++round) {
        // Six statuses go in per round and two requests come out: `connected` sends true and
        // `disconnected` sends false, while the other four send nothing. With the first false,
        // four rounds give 1 + 4 * 2 = 9 requests.
        for (const YxStatus status : {YxStatus::connecting, YxStatus::connected, YxStatus::disconnecting,
                                      YxStatus::unknown, YxStatus::reconnecting, YxStatus::disconnected})
            m_status.push(CoreStatusEvent{status});
        expected << true << false;
    }
    // Reads the core's record anew on each call, so the wait below sees requests as they arrive. A
    // request without the "on" key counts as false.
    const auto pushed = [&] {
        QList<bool> on;
        for (const QJsonObject& request : m_controls.requests(QStringLiteral("UpdateYxStatus")))
            on << request[QStringLiteral("on")].toBool(false);
        return on;
    };
    // Waits for at least nine requests, then compares the whole list, so a wrong order or an extra
    // request already recorded also fails the test.
    ASSERT_TRUE(processEventsUntil([&] { return pushed().size() >= expected.size(); })) << pushed().size();
    EXPECT_EQ(pushed(), expected);
}

TEST_F(XApiClientTest, ProcessGeoFilesNamesTheCodesAndPaths) {
    ASSERT_EQ(start(), QString());
    // Both source files exist before the call, and no downloader is set in this test.
    touch(m_client.geoFiles().geosite);
    touch(m_client.geoFiles().geoip);
    ASSERT_EQ(failureOf(m_client.processGeoFiles()), QString());

    const auto requests = m_controls.requests(QStringLiteral("ProcessGeoFiles"));
    ASSERT_EQ(requests.size(), 1);
    const QJsonObject& r = requests[0];
    // Arrays are compared element by element, so the order of the codes matters as well as their
    // names.
    EXPECT_EQ(r[QStringLiteral("geositeCodes")].toArray(),
              QJsonArray::fromStringList({"cn", "apple-cn", "google-cn", "tld-cn", "private", "category-games", "gfw"}));
    EXPECT_EQ(r[QStringLiteral("geoipCodes")].toArray(),
              QJsonArray::fromStringList({"cn", "private", "telegram", "google", "facebook", "twitter", "tor"}));
    EXPECT_EQ(r[QStringLiteral("geositePath")].toString(), m_dir.filePath(QStringLiteral("geosite.dat")));
    EXPECT_EQ(r[QStringLiteral("geoipPath")].toString(), m_dir.filePath(QStringLiteral("geoip.dat")));
    EXPECT_EQ(r[QStringLiteral("dstGeositePath")].toString(), m_dir.filePath(QStringLiteral("geosite_simplified.dat")));
    EXPECT_EQ(r[QStringLiteral("dstGeoipPath")].toString(), m_dir.filePath(QStringLiteral("geoip_simplified.dat")));
    EXPECT_TRUE(QFile::exists(m_client.geoFiles().geoipSimplified));
}

// A failed download costs the user a message but not the lookup: in both cases the lookup still
// returns a result.
TEST_F(XApiClientTest, LookupWithoutGeoFilesDownloadsFirstAndGoesOnWhenThatFails) {
    ASSERT_EQ(start(), QString());
    struct Case {
        const char* name;
        bool downloadFails;
        QStringList shown;
    };
    const Case cases[] = {
        {"download works", false, {"downloading", "hide"}},
        {"download fails", true, {"downloading", "hide", "geo failed: all download failed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without the file and with an empty notice list, so neither depends on
        // what the case before it left.
        QFile::remove(m_client.geoFiles().geoip);
        m_notices.shown.clear();
        testing::ScriptedGeoDownloader downloader([&] {
            if (c.downloadFails) throw engine::AppError(QStringLiteral("all download failed"));
            touch(m_client.geoFiles().geoip);
        });
        m_client.setGeoDataDownloader(&downloader);
        QString failure;
        EXPECT_TRUE(resultOf(m_client.lookupGeoIp({}), failure)) << failure.toStdString();
        EXPECT_EQ(downloader.runs, 1);
        EXPECT_EQ(m_notices.shown, c.shown);
        // `downloader` ends with this pass of the loop, so the client must let go of its pointer
        // first.
        m_client.setGeoDataDownloader(nullptr);
    }
}

} // namespace
} // namespace core

namespace core {
namespace {

// start() is not called here. Unlike defaultNicHasGlobalV6 or serverAction, these two do not wait
// for the start. monitorServer throws from the call itself, while getServerPublicKey fails through
// its result.
TEST_F(XApiClientTest, ServerStatusAndHostKeyFailAtOnceBeforeTheClientExists) {
    EXPECT_THROW(m_client.monitorServer({}), engine::AppError);
    QString failure;
    EXPECT_FALSE(resultOf(m_client.getServerPublicKey({}), failure));
    EXPECT_EQ(failure, QStringLiteral("The core's API client is not started"));
}

TEST_F(XApiClientTest, ServerCallsReachTheCoreOnceStarted) {
    // Called before the start, so it has to wait; the core's refusal arrives only after start().
    auto earlyAction = m_client.serverAction({});
    drainEvents();
    ASSERT_EQ(start(), QString());
    // An empty configuration names no server: the core refuses it in each of the three methods.
    const QString noServer = QStringLiteral("invalid server address");
    EXPECT_EQ(failureOf(std::move(earlyAction)), noServer);
    QString keyFailure;
    EXPECT_FALSE(resultOf(m_client.getServerPublicKey({}), keyFailure));
    EXPECT_EQ(keyFailure, noServer);

    auto stream = m_client.monitorServer({});
    bool ended = false;
    QString streamError;
    // Both an error and a normal end set `ended`, so the wait below finishes either way; only an
    // error fills `streamError`.
    const auto subscription = stream.messages().subscribe(
        [](const x::api::MonitorServerResponse&) {}, [&](const engine::AppError& e) { streamError = e.text(); ended = true; },
        [&] { ended = true; });
    EXPECT_TRUE(processEventsUntil([&] { return ended; }));
    EXPECT_EQ(streamError, noServer);
    // Each method reached the core once, in the order called. The early ServerAction was sent only
    // once, although it was called before the start.
    EXPECT_EQ(m_controls.calls({QStringLiteral("ServerAction"), QStringLiteral("GetServerPublicKey"),
                                QStringLiteral("MonitorServer")}),
              (QStringList{QStringLiteral("ServerAction"), QStringLiteral("GetServerPublicKey"),
                           QStringLiteral("MonitorServer")}));
}

// Decode's outcome: its error text, or empty once it answered.
QCoro::Task<> decodeInto(XApiClient& client, std::optional<QString>& outcome) {
    // `outcome` stays unset while the call is running, so a test can tell "not finished" from
    // "finished without error". It is a reference and must outlive the task.
    try {
        co_await client.decode(QStringLiteral("vmess://"));
        outcome = QString();
    } catch (const engine::AppError& e) {
        outcome = e.text();
    }
}

// The end of the run: a stream still open and a call still waiting for the core both end, gRPC
// lets go of every call, and only then is the channel dropped; nothing is sent afterwards.
TEST_F(XApiClientTest, CancelledCallsEndBeforeTheChannelIsClosed) {
    ASSERT_EQ(start(), QString());
    // Delays of 60000 ms keep both calls open for a minute, so if they end during the test it is
    // because they were cancelled.
    m_controls.configure({{QStringLiteral("delaysMs"),
                           QJsonObject{{QStringLiteral("SpeedTest"), 60000}, {QStringLiteral("Decode"), 60000}}}});
    QString failure;
    auto stream = resultOf(m_client.speedTest({}), failure);
    ASSERT_TRUE(stream) << failure.toStdString();
    bool streamEnded = false;
    const auto subscription = stream->messages().subscribe(
        [](const x::api::SpeedTestResponse&) {}, [&](const engine::AppError&) { streamEnded = true; },
        [&] { streamEnded = true; });
    std::optional<QString> decoded;
    QCoro::Task<> decoding = decodeInto(m_client, decoded);
    // Waits until the core has received Decode, so the cancel below meets a call in progress and
    // not one that was never sent.
    ASSERT_TRUE(processEventsUntil([&] { return m_controls.calls({QStringLiteral("Decode")}).size() == 1; }));
    EXPECT_TRUE(m_client.hasOpenCalls());

    m_client.cancelCalls();
    // Cancelling does not end the calls at once; events must run until none is open.
    // closeChannel() comes only after that.
    EXPECT_TRUE(processEventsUntil([&] { return !m_client.hasOpenCalls(); }));
    EXPECT_TRUE(streamEnded);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_FALSE(decoded->isEmpty()) << "the cancelled call fails";

    m_client.closeChannel();
    EXPECT_FALSE(m_client.isReady());
    // A closed client answers with a text of its own and does not wait for a new start.
    EXPECT_EQ(failureOf(m_client.uploadLog({})), QStringLiteral("The core's API client is closed"));
    EXPECT_THROW(m_client.monitorServer({}), engine::AppError);
    EXPECT_EQ(m_controls.calls({QStringLiteral("UploadLog"), QStringLiteral("MonitorServer")}), QStringList());
}

} // namespace
} // namespace core

namespace core {
namespace {

// Every action that looks up a country tries the missing file again; the user hears of a failure
// once, until a download works and a later one fails.
TEST_F(XApiClientTest, AFailedGeoDownloadIsToldOnceUntilOneWorks) {
    ASSERT_EQ(start(), QString());
    QFile::remove(m_client.geoFiles().geoip);
    bool fails = true;
    // Captures `fails` by reference, so the test can switch the outcome without setting a new
    // downloader.
    testing::ScriptedGeoDownloader downloader([&] {
        if (fails) throw engine::AppError(QStringLiteral("all download failed"));
        touch(m_client.geoFiles().geoip);
    });
    m_client.setGeoDataDownloader(&downloader);
    const QStringList told{"downloading", "hide", "geo failed: all download failed"};
    QString failure;
    // All three lookups run the downloader, but only the first shows anything. The second and
    // third leave out "downloading" and "hide" as well as the error.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(resultOf(m_client.lookupGeoIp({}), failure)) << failure.toStdString();
    EXPECT_EQ(downloader.runs, 3);
    EXPECT_EQ(m_notices.shown, told);

    // This download works and adds no notice either, but it ends the silence: once the file is
    // removed again, the next failure shows all three messages.
    fails = false;
    EXPECT_TRUE(resultOf(m_client.lookupGeoIp({}), failure));
    EXPECT_EQ(m_notices.shown, told);
    QFile::remove(m_client.geoFiles().geoip);
    fails = true;
    m_notices.shown.clear();
    EXPECT_TRUE(resultOf(m_client.lookupGeoIp({}), failure));
    EXPECT_EQ(m_notices.shown, told);
    // The client outlives the local `downloader`, so its pointer is cleared before the test
    // returns.
    m_client.setGeoDataDownloader(nullptr);
}

} // namespace
} // namespace core
