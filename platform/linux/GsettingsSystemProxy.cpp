#include "linux/GsettingsSystemProxy.h"

#include "linux/CommandRunner.h"

#include "AppError.h"
#include "Log.h"
#include "channels/ChannelError.h"

#include <QRegularExpression>

#include <algorithm>

namespace platform::linux {
namespace {

const QString kProgram = QStringLiteral("gsettings");
const QString kProxy = QStringLiteral("org.gnome.system.proxy");
const QString kHttp = QStringLiteral("org.gnome.system.proxy.http");
const QString kHttps = QStringLiteral("org.gnome.system.proxy.https");

engine::channels::ChannelError unsupported() {
    return engine::channels::ChannelError(QStringLiteral("unsupported"),
                                          QStringLiteral("The desktop proxy setting needs gsettings"));
}

struct HostPort {
    QString host;
    int port = 0;
};

HostPort parseServer(const std::optional<QString>& server) {
    const QString text = server.value_or(QString());
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    bool ok = false;
    const int port = colon > 0 ? text.mid(colon + 1).toInt(&ok, 10) : 0;
    if (!ok || port < 1 || port > 65535)
        throw engine::AppError(QStringLiteral("The proxy server is not host:port: ") + text);
    QString host = text.left(colon);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']'))) host = host.mid(1, host.size() - 2);
    return {host, port};
}

} // namespace

QString gvariantString(const QString& text) {
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

QStringList gnomeIgnoreHosts(const QString& bypass) {
    static const QRegularExpression numericPrefix(QStringLiteral("^(\\d{1,3})(?:\\.(\\d{1,3}))?(?:\\.(\\d{1,3}))?\\.\\*$"));
    QStringList hosts;
    for (const QString& raw : bypass.split(QLatin1Char(';'))) {
        const QString pattern = raw.trimmed();
        if (pattern.isEmpty()) continue;
        // GNOME matches host names and addresses apart: the loopback name needs its IPv6
        // address beside it, as the desktop's own default list has, or ::1 goes to the proxy.
        if (pattern == QLatin1String("<local>") || pattern.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
            hosts << QStringLiteral("localhost") << QStringLiteral("::1");
            continue;
        }
        const auto match = numericPrefix.match(pattern);
        if (match.hasMatch()) {
            QStringList octets;
            for (int i = 1; i <= 3 && !match.captured(i).isEmpty(); ++i) octets << match.captured(i);
            const int prefix = static_cast<int>(octets.size()) * 8;
            while (octets.size() < 4) octets << QStringLiteral("0");
            hosts << octets.join(QLatin1Char('.')) + QLatin1Char('/') + QString::number(prefix);
            continue;
        }
        hosts << pattern;
    }
    hosts.removeDuplicates();
    return hosts;
}

namespace {
// The mode first: from then on the desktop no longer uses the proxy being replaced.
std::vector<GsettingsValue> modeFirst(std::vector<GsettingsValue> entries) {
    std::rotate(entries.rbegin(), entries.rbegin() + 1, entries.rend());
    return entries;
}
} // namespace

GsettingsSystemProxy::GsettingsSystemProxy(CommandRunner& runner, std::optional<SystemProxyStateFile> stateFile)
    : m_runner(runner), m_stateFile(std::move(stateFile)) {}

QCoro::Task<QString> GsettingsSystemProxy::get(QString schema, QString key) {
    // Arguments built before the co_await: g++ 12 cannot keep a braced list alive across it.
    const QStringList arguments{QStringLiteral("get"), schema, key};
    const CommandResult r = co_await m_runner.run(kProgram, arguments);
    if (!r.started) throw unsupported();
    if (r.exitCode != 0)
        throw engine::AppError(QStringLiteral("gsettings get ") + schema + QLatin1Char(' ') + key +
                               QStringLiteral(" failed: ") + r.errorOutput.trimmed());
    co_return r.output.trimmed();
}

QCoro::Task<> GsettingsSystemProxy::put(QString schema, QString key, QString value) {
    const QStringList arguments{QStringLiteral("set"), schema, key, value};
    const CommandResult r = co_await m_runner.run(kProgram, arguments);
    if (!r.started) throw unsupported();
    if (r.exitCode != 0)
        throw engine::AppError(QStringLiteral("gsettings set ") + schema + QLatin1Char(' ') + key +
                               QStringLiteral(" failed: ") + r.errorOutput.trimmed());
}

QCoro::Task<> GsettingsSystemProxy::set(SystemProxySettings settings) {
    const HostPort server = parseServer(settings.server);
    QStringList quoted;
    for (const QString& host : gnomeIgnoreHosts(settings.bypass.value_or(QString()))) quoted << gvariantString(host);
    const std::vector<Entry> wanted{
        {kHttp, QStringLiteral("host"), gvariantString(server.host)},
        {kHttp, QStringLiteral("port"), QString::number(server.port)},
        {kHttps, QStringLiteral("host"), gvariantString(server.host)},
        {kHttps, QStringLiteral("port"), QString::number(server.port)},
        {kProxy, QStringLiteral("ignore-hosts"), QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']')},
        // Last, so the desktop never uses a half-written setting.
        {kProxy, QStringLiteral("mode"), gvariantString(QStringLiteral("manual"))},
    };
    if (!m_saved) {
        std::vector<Entry> saved;
        for (const Entry& e : wanted) {
            QString current = co_await get(e.schema, e.key);
            saved.push_back(Entry{e.schema, e.key, std::move(current)});
        }
        m_saved = std::move(saved);
    }
    // On disk before the desktop changes: a run that dies from here on can still be undone.
    if (m_stateFile) m_stateFile->write(SystemProxyState{*m_saved, wanted});
    for (const Entry& e : wanted) co_await put(e.schema, e.key, e.value);
}

QCoro::Task<> GsettingsSystemProxy::remove() {
    if (!m_saved) co_return;
    std::vector<Entry> restore = modeFirst(*m_saved);
    co_await putAll(std::move(restore));
    m_saved.reset();
    if (m_stateFile) m_stateFile->remove();
}

QCoro::Task<> GsettingsSystemProxy::putAll(std::vector<Entry> entries) {
    for (const Entry& e : entries) co_await put(e.schema, e.key, e.value);
}

QCoro::Task<GsettingsSystemProxy::Leftover> GsettingsSystemProxy::restoreLeftover() {
    if (!m_stateFile) co_return Leftover::none;
    std::optional<SystemProxyState> state;
    try {
        state = m_stateFile->read();
    } catch (const engine::AppError& e) {
        // Nothing in it can be trusted to restore: better the desktop as it is.
        engine::logError(QStringLiteral("The desktop proxy was left as it is"), e);
        m_stateFile->remove();
        co_return Leftover::none;
    }
    if (!state) co_return Leftover::none;
    // Each key that still holds the program's value goes back to the user's earlier one. A key
    // that holds anything else was never written (a run killed halfway) or the user changed it
    // since: either way it is the user's and stays.
    std::vector<Entry> restore;
    bool userChanged = false;
    for (const Entry& e : state->own) {
        const QString current = co_await get(e.schema, e.key);
        const auto before = std::find_if(state->previous.begin(), state->previous.end(),
                                         [&](const Entry& p) { return p.schema == e.schema && p.key == e.key; });
        if (before == state->previous.end()) continue;
        if (current == e.value)
            restore.push_back(*before);
        else if (current != before->value)
            userChanged = true;
    }
    // The mode first: the desktop stops using the dead proxy before its other keys change.
    std::stable_partition(restore.begin(), restore.end(),
                          [](const Entry& e) { return e.schema == kProxy && e.key == QLatin1String("mode"); });
    co_await putAll(std::move(restore));
    m_stateFile->remove();
    if (userChanged) {
        engine::logInfo(QStringLiteral("Restored the desktop proxy keys an earlier run left behind; those changed since stay"));
        co_return Leftover::changedSince;
    }
    engine::logInfo(QStringLiteral("Restored the desktop proxy setting that an earlier run left behind"));
    co_return Leftover::restored;
}

} // namespace platform::linux
