#pragma once

#include "YxStatus.h"

#include <QCoroTask>
#include <QString>

namespace engine {
template <typename T>
class ReplayStream;
}

namespace core {

class CoreLibraryLoader;
class PortFinder;
class XApiClient;

struct XApiClientStartOptions {
    const CoreLibraryLoader& library;
    PortFinder& ports;
    QString databasePath;
    const engine::ReplayStream<CoreStatusEvent>& tunnelStatus;
};

inline constexpr int kApiServerAttempts = 5;
inline constexpr const char* kNoPortError = "xapi client start failed, no available port found in 5 attempts";

// Generates the certificate, starts the core's API server on 127.0.0.1 (a fresh free port on
// each of up to five attempts), opens the client's TLS channel and makes it ready, then pushes
// every tunnel status to the server. On failure the client stays failed with the error, which
// is logged, reported, shown, and thrown. The native calls run on the UI thread.
QCoro::Task<> startXApiClient(XApiClient& client, XApiClientStartOptions options);

} // namespace core
