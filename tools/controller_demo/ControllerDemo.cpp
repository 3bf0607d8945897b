// Walks the road of a connect against the development core: connect in system-proxy mode,
// switch the route mode from the black list to the white list, disconnect. Prints what the
// home page would show, what the desktop was asked to do, and the core's journal of calls.
// The journal is summed up per call: the configurations it carries are not printed.

#include "DevcoreStack.h"
#include "HostApiHandlers.h"
#include "WindowsHostApiImpl.h"

#include "ConnectionController.h"
#include "CoreController.h"

#include "AppError.h"
#include "SettingsStore.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>

#include <QCoro/QCoroTimer>

#include <chrono>
#include <cstdio>
#include <functional>

namespace {

using core::testing::DevcoreStack;

// The desktop program's own end of the host API, served as the program serves it.
class ProgramHostEnd final : public core::testing::DesktopHostEnd {
public:
    ProgramHostEnd(engine::channels::BinaryMessenger& messenger, platform::DnsGuard& guard,
                   const platform::AdminRights& rights)
        : m_api(guard, rights), m_handlers(messenger, m_api) {}

private:
    host::WindowsHostApiImpl m_api;
    host::HostApiHandlers m_handlers;
};

void say(const QString& line) {
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QCoro::Task<bool> waitUntil(const std::function<bool()>& reached, std::chrono::milliseconds limit) {
    QTimer tick;
    for (auto waited = std::chrono::milliseconds(0); waited < limit; waited += std::chrono::milliseconds(20)) {
        if (reached()) co_return true;
        tick.start(std::chrono::milliseconds(20));
        co_await tick;
    }
    co_return reached();
}

QString summary(const QJsonObject& entry) {
    const QString name = entry.value(QStringLiteral("name")).toString();
    const QJsonObject request = entry.value(QStringLiteral("request")).toObject();
    if (name == QStringLiteral("Start")) {
        const QJsonObject proxy = request.value(QStringLiteral("sysProxy")).toObject();
        if (!proxy.isEmpty())
            return QStringLiteral("system proxy mode, http inbound on port %1, socks on %2")
                .arg(proxy.value(QStringLiteral("httpProxyPort")).toInt())
                .arg(proxy.value(QStringLiteral("socksProxyPort")).toInt());
        return QStringLiteral("TUN mode");
    }
    if (name == QStringLiteral("ChangeRoutingMode")) {
        // The journal gives a long list as its count and first items.
        const QJsonValue rules = request.value(QStringLiteral("routerConfig")).toObject().value(QStringLiteral("rules"));
        const auto count = rules.isArray() ? rules.toArray().size() : rules.toObject().value(QStringLiteral("count")).toInt();
        return QStringLiteral("%1 router rules").arg(count);
    }
    if (name == QStringLiteral("UpdateYxStatus"))
        return request.value(QStringLiteral("on")).toBool() ? QStringLiteral("on") : QStringLiteral("off");
    return {};
}

QCoro::Task<int> walk(DevcoreStack& stack) {
    say(QStringLiteral("== start-up: database, API server and client, administrator check"));
    co_await stack.start();
    auto states = stack.connection().states().subscribe([last = std::make_shared<QString>()](const auto& state) {
        const QString status = core::toString(state.status);
        if (status != *last) say(QStringLiteral("   home page shows ") + status);
        *last = status;
    });

    stack.settings().setInboundMode(settings::InboundMode::systemProxy);
    say(QStringLiteral("== connect (system proxy)"));
    stack.connection().add(core::ConnectRequested{});
    // Conditions are named: g++ 12 mishandles a capturing lambda written inside a co_await.
    const std::function<bool()> connected = [&] { return stack.connection().state().status == core::XStatus::connected; };
    const std::function<bool()> disconnected = [&] {
        return stack.connection().state().status == core::XStatus::disconnected;
    };
    const std::function<bool()> proxySet = [&] { return stack.systemProxy.current.has_value(); };
    const std::function<bool()> modeSent = [&] { return stack.devcore().count(QStringLiteral("ChangeRoutingMode")) == 1; };
    const bool isConnected = co_await waitUntil(connected, std::chrono::seconds(20));
    if (!isConnected) {
        say(QStringLiteral("did not connect: ") + stack.messages.shown.join(QStringLiteral("; ")));
        co_return 1;
    }
    co_await waitUntil(proxySet, std::chrono::seconds(5));
    if (stack.systemProxy.current)
        say(QStringLiteral("   desktop proxy set to ") + stack.systemProxy.current->server.value_or(QString()));

    say(QStringLiteral("== route mode: black list to white list"));
    stack.connection().add(core::RoutingModeChanged{settings::DefaultRouteMode::white});
    co_await waitUntil(modeSent, std::chrono::seconds(10));

    say(QStringLiteral("== disconnect"));
    stack.connection().add(core::DisconnectRequested{});
    co_await waitUntil(disconnected, std::chrono::seconds(20));
    say(QStringLiteral("   desktop proxy: ") +
        (stack.systemProxy.current ? QStringLiteral("still set") : QStringLiteral("removed")));
    for (const QString& text : stack.messages.shown) say(QStringLiteral("   message: ") + text);

    say(QStringLiteral("== the development core's journal"));
    for (const auto& value : stack.devcore().journal()) {
        const QJsonObject entry = value.toObject();
        const QString detail = summary(entry);
        say(QStringLiteral("   ") + entry.value(QStringLiteral("name")).toString() +
            (detail.isEmpty() ? QString() : QStringLiteral("  (") + detail + QLatin1Char(')')));
    }
    co_return 0;
}

QCoro::Task<int> run(DevcoreStack& stack) {
    QString failure;
    try {
        co_return co_await walk(stack);
    } catch (const std::exception& e) {
        failure = engine::errorText(e);
    }
    say(QStringLiteral("failed: ") + failure);
    co_return 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString library = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(DEVCORE_LIBRARY_PATH);
    QTemporaryDir support;
    if (!support.isValid()) {
        say(QStringLiteral("no temporary folder"));
        return 1;
    }
    int code = 1;
    {
        core::testing::DevcoreStackOptions options;
        options.desktopHost = [](engine::channels::BinaryMessenger& messenger, platform::DnsGuard& guard,
                                 const platform::AdminRights& rights) -> std::unique_ptr<core::testing::DesktopHostEnd> {
            return std::make_unique<ProgramHostEnd>(messenger, guard, rights);
        };
        DevcoreStack stack(library, support.path(), std::move(options));
        code = QCoro::waitFor(run(stack));
        // Let the last replies arrive before the stack goes.
        const std::function<bool()> never = [] { return false; };
        QCoro::waitFor(waitUntil(never, std::chrono::milliseconds(200)));
    }
    return code;
}
