#pragma once

#include "SystemProxy.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace platform::linux {

class CommandRunner;

// The GNOME desktop's proxy setting through gsettings. The user's own setting is read before
// the first change and put back on remove, so a proxy the user had configured is not lost;
// remove without an earlier set changes nothing. Without gsettings every call fails with the
// code "unsupported".
class GsettingsSystemProxy final : public SystemProxy {
public:
    explicit GsettingsSystemProxy(CommandRunner& runner);

    QCoro::Task<> set(SystemProxySettings settings) override;
    QCoro::Task<> remove() override;

private:
    struct Entry {
        QString schema;
        QString key;
        QString value;  // GVariant text, as gsettings prints and reads it
    };

    QCoro::Task<QString> get(QString schema, QString key);
    QCoro::Task<> put(QString schema, QString key, QString value);

    CommandRunner& m_runner;
    std::optional<std::vector<Entry>> m_saved;
};

// The ";"-separated bypass patterns as GNOME ignore-hosts: numeric prefixes such as "10.*"
// become networks ("10.0.0.0/8"), "<local>" becomes the plain host names, others stay.
QStringList gnomeIgnoreHosts(const QString& bypass);

// A text as a GVariant string literal.
QString gvariantString(const QString& text);

} // namespace platform::linux
