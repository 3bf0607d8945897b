/*
 * Starts the core's API server and connects the client to it. One freshly generated certificate
 * serves both ends: the server's configuration carries it as the client certificate, and the
 * channel uses credentials made from it. openClient does the work in a fixed order: certificate,
 * server, channel, then tunnel status. startXApiClient wraps it and turns a failure into one
 * AppError, which it records on the client before logging, reporting and rethrowing it.
 */
#include "XApiClientStart.h"

#include "AppError.h"
#include "ChannelFactory.h"
#include "CoreLibrary.h"
#include "CoreLibraryBindings.h"
#include "Log.h"
#include "PortFinder.h"
#include "TlsCertificate.h"
#include "XApiClient.h"
#include "XApiClientNotices.h"

#include "x/api/api.pb.h"

#include <QDir>

#include <optional>

namespace core {

namespace {

x::api::ApiServerConfig apiServerConfig(quint16 port, const XApiClient& client, const QString& databasePath,
                                        const x::tls::Certificate& certificate) {
    x::api::ApiServerConfig config;
    config.set_listenaddr("127.0.0.1:" + std::to_string(port));
    config.set_geoippath(client.geoFiles().geoip.toStdString());
    config.set_tunname("xtun");
    config.set_loglevel(3);
    config.set_dbpath(databasePath.toStdString());
    config.set_bindtodefaultnic(true);
    config.set_clientcert(certificate.certificate());
    return config;
}

QCoro::Task<> openClient(XApiClient& client, const XApiClientStartOptions& options) {
    const x::tls::Certificate certificate = co_await generateTlsCertificate(options.library);
    const core_api::CertificatePair credentials = clientCertificateCredentials(certificate);
    engine::logDebug(QStringLiteral("current working directory: ") + QDir::currentPath());
    CoreLibraryBindings bindings(options.library.load());

    std::optional<quint16> port;
    // A port found free can be taken before the server binds it, so each attempt asks for a new
    // one. An exception from the search or from the start uses up an attempt and is only logged.
    for (int attempt = 0; attempt < kApiServerAttempts && !port; ++attempt) {
        try {
            const quint16 candidate = options.ports.findFreePort();
            bindings.startApiServer(
                apiServerConfig(candidate, client, options.databasePath, certificate).SerializeAsString());
            port = candidate;
        } catch (const std::exception& e) {
            engine::logDebug(QStringLiteral("xapi client start error: ") + engine::errorText(e));
        }
    }
    if (!port) throw engine::AppError(QString::fromLatin1(kNoPortError));

    client.open(core_api::createCoreChannel(credentials, *port, client.calls()), *port);
    engine::logDebug(QStringLiteral("xapi client started"));
    // Follows open(), because the pushes travel over the channel opened there.
    client.followTunnelStatus(options.tunnelStatus);
}

} // namespace

// options is taken by value so that openClient's reference to it stays valid across suspensions.
// The client and the objects that options refers to must outlive the coroutine.
QCoro::Task<> startXApiClient(XApiClient& client, XApiClientStartOptions options) {
    std::optional<engine::AppError> failure;
    try {
        co_await openClient(client, options);
        co_return;
    } catch (const engine::AppError& e) {
        failure = e;
    } catch (const std::exception& e) {
        failure = engine::AppError(QString::fromLocal8Bit(e.what()));
    }
    client.failStart(*failure);
    engine::logError(QStringLiteral("xapi client init error"), *failure);
    engine::reportError(QStringLiteral("xapi client init error"), failure->text());
    if (XApiClientNotices* notices = client.notices()) notices->apiClientInitFailed(*failure);
    throw *failure;
}

} // namespace core
