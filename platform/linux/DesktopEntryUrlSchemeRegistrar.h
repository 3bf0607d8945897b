#pragma once

#include "UrlSchemeRegistrar.h"

namespace platform::linux {

// Registers a scheme the freedesktop way: a hidden desktop entry under
// <data home>/applications that handles x-scheme-handler/<scheme>, made the default handler
// in <config home>/mimeapps.list (other lines of that file are kept). Files are replaced
// atomically.
class DesktopEntryUrlSchemeRegistrar final : public UrlSchemeRegistrar {
public:
    DesktopEntryUrlSchemeRegistrar(QString dataHome, QString configHome, QString applicationName);
    // XDG_DATA_HOME and XDG_CONFIG_HOME, or their defaults under the home folder.
    static DesktopEntryUrlSchemeRegistrar forCurrentUser(const QString& applicationName);

    void registerScheme(const QString& scheme, const QString& executablePath) override;

    static QString desktopFileName(const QString& scheme);
    QString desktopFilePath(const QString& scheme) const;
    QString mimeAppsPath() const;

private:
    QString m_dataHome;
    QString m_configHome;
    QString m_applicationName;
};

// One argument of an Exec line, "%" doubled. It is quoted (with the characters the quotes
// reserve escaped) only when it holds a character the desktop-entry format reserves: openers
// that split the line at spaces, as xdg-open does outside GNOME and KDE, would take the
// quotes as part of the program's name. Throws AppError for a text with a line break.
QString desktopExecArgument(const QString& argument);

// The mimeapps.list text with key=value set in [Default Applications], the rest unchanged.
QString withDefaultApplication(const QString& mimeAppsText, const QString& key, const QString& value);

} // namespace platform::linux
