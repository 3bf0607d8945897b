#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <iosfwd>
#include <vector>

namespace engine::plugins {

// Registers the platform-side plugins in the order they were added. Each registration runs in
// its own guard: a failure prints "<name>: <error>" to the console and the next one still runs.
class PluginRegistrar {
public:
    using Registration = std::function<void()>;

    void add(QString name, Registration registration);
    QStringList names() const;

    // Answers the names of the registrations that failed.
    QStringList registerAll(std::ostream& console) const;

private:
    struct Entry {
        QString name;
        Registration registration;
    };
    std::vector<Entry> m_entries;
};

} // namespace engine::plugins
