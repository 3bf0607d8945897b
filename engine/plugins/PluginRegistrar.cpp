#include "plugins/PluginRegistrar.h"

#include "AppError.h"

#include <ostream>

namespace engine::plugins {

void PluginRegistrar::add(QString name, Registration registration) {
    m_entries.push_back({std::move(name), std::move(registration)});
}

QStringList PluginRegistrar::names() const {
    QStringList out;
    for (const Entry& e : m_entries) out << e.name;
    return out;
}

QStringList PluginRegistrar::registerAll(std::ostream& console) const {
    QStringList failed;
    for (const Entry& e : m_entries) {
        try {
            if (e.registration) e.registration();
        } catch (const std::exception& error) {
            console << e.name.toStdString() << ": " << errorText(error).toStdString() << '\n';
            failed << e.name;
        }
    }
    return failed;
}

} // namespace engine::plugins
