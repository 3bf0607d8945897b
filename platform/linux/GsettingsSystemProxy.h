#pragma once

#include "SystemProxy.h"
#include "linux/SystemProxyStateFile.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace platform::linux {

class CommandRunner;

// The GNOME desktop's proxy setting through gsettings. The user's own setting is read before
// the first change and put back on remove, so a proxy the user had configured is not lost;
// remove without an earlier set changes nothing. Without gsettings every call fails with the
// code "unsupported". With a state file, the way back is also kept on disk from before the
// first change until remove, so that restoreLeftover at the next start can finish a run that
// ended without its clean-up.
class GsettingsSystemProxy final : public SystemProxy {
public:
    explicit GsettingsSystemProxy(CommandRunner& runner, std::optional<SystemProxyStateFile> stateFile = std::nullopt);

    QCoro::Task<> set(SystemProxySettings settings) override;
    QCoro::Task<> remove() override;

    enum class Leftover { none, restored, changedSince };
    // When an earlier run left its proxy set, every key that still holds what it wrote goes back
    // to the user's previous value; a key the user changed since stays (changedSince). Either
    // way the state file goes (it stays when gsettings fails, for the next start).
    QCoro::Task<Leftover> restoreLeftover();

private:
    using Entry = GsettingsValue;

    QCoro::Task<QString> get(QString schema, QString key);
    QCoro::Task<> put(QString schema, QString key, QString value);
    QCoro::Task<> putAll(std::vector<Entry> entries);

    CommandRunner& m_runner;
    std::optional<SystemProxyStateFile> m_stateFile;
    std::optional<std::vector<Entry>> m_saved;
};

// The ";"-separated bypass patterns as GNOME ignore-hosts: numeric prefixes such as "10.*"
// become networks ("10.0.0.0/8"), "localhost" and "<local>" become localhost and ::1, others stay.
QStringList gnomeIgnoreHosts(const QString& bypass);

// A text as a GVariant string literal.
QString gvariantString(const QString& text);

} // namespace platform::linux
