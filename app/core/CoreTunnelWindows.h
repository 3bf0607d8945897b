#pragma once

#include "CoreTunnelPlatform.h"

#include "Stream.h"

#include <memory>
#include <optional>

namespace core {

class CoreLibraryLoader;
class CoreWorkerClient;

// The tunnel run by a background worker (one per start) that calls the core library's Start and
// Stop, so that no native call of the tunnel blocks the UI thread. UI thread only. It is the
// tunnel on every platform; the name is the one its callers and the plugin order use.
class CoreTunnelWindows final : public CoreTunnelPlatform {
public:
    explicit CoreTunnelWindows(std::shared_ptr<const CoreLibraryLoader> loader);
    ~CoreTunnelWindows() override;
    CoreTunnelWindows(const CoreTunnelWindows&) = delete;
    CoreTunnelWindows& operator=(const CoreTunnelWindows&) = delete;

    QCoro::Task<> start(x::YxConfig config, ExitHandler exitHandler) override;
    QCoro::Task<> stop() override;
    YxStatus status() const override { return m_status; }
    const engine::ReplayStream<CoreStatusEvent>& statusStream() const override { return m_statusStream; }

private:
    struct PendingExit {
        ExitHandler handler;
        QString text;
    };

    void setStatus(YxStatus status);
    void onCoreExit(const ExitHandler& handler, const QString& text);
    void retireWorkerClient();

    std::shared_ptr<const CoreLibraryLoader> m_loader;
    YxStatus m_status = YxStatus::disconnected;
    engine::ReplayStream<CoreStatusEvent> m_statusStream{CoreStatusEvent{YxStatus::disconnected}};
    std::unique_ptr<CoreWorkerClient> m_workerClient;
    // An exit that arrived before start had marked the tunnel connected.
    std::optional<PendingExit> m_exitDuringStart;
};

inline constexpr const char* kNotStoppedError = "Yx is not stopped";
inline constexpr const char* kAlreadyStoppedNotice = "Yx is already stopped";
inline constexpr const char* kNoWorkerError = "no core worker is running";

} // namespace core
