/*
 * Makes a program the current user's handler for a URL scheme by writing two files: a desktop
 * entry that starts it, and a line in mimeapps.list that names this entry as the default. The
 * program path is escaped for the Exec line first, and an existing mimeapps.list is read and
 * edited so that its other lines survive. Registering the same scheme again replaces both the
 * entry and its line. Failures to read or write either file end in AppError.
 */
#include "linux/DesktopEntryUrlSchemeRegistrar.h"

#include "AppError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace platform::linux {
namespace {

// QSaveFile writes to a temporary file and puts it in place on commit, so a failure leaves the old
// file whole. The result of write() needs no check of its own, since commit() fails after a write
// error.
void writeAtomically(const QString& path, const QString& text) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw engine::AppError(QStringLiteral("Cannot create the folder of ") + path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw engine::AppError(QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + file.errorString());
    file.write(text.toUtf8());
    if (!file.commit())
        throw engine::AppError(QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + file.errorString());
}

// A missing file counts as empty, but one that exists and cannot be opened throws; treating it as
// empty would replace the user's other defaults.
QString readText(const QString& path) {
    QFile file(path);
    if (!file.exists()) return {};
    if (!file.open(QIODevice::ReadOnly))
        throw engine::AppError(QStringLiteral("Cannot read ") + path + QStringLiteral(": ") + file.errorString());
    return QString::fromUtf8(file.readAll());
}

} // namespace

DesktopEntryUrlSchemeRegistrar::DesktopEntryUrlSchemeRegistrar(QString dataHome, QString configHome,
                                                               QString applicationName)
    : m_dataHome(std::move(dataHome)), m_configHome(std::move(configHome)),
      m_applicationName(std::move(applicationName)) {}

DesktopEntryUrlSchemeRegistrar DesktopEntryUrlSchemeRegistrar::forCurrentUser(const QString& applicationName) {
    return DesktopEntryUrlSchemeRegistrar(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                                          QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                                          applicationName);
}

// Names the file on disk and the value in mimeapps.list, which must match for the desktop to find
// the entry.
QString DesktopEntryUrlSchemeRegistrar::desktopFileName(const QString& scheme) {
    return scheme + QStringLiteral("-url-handler.desktop");
}

QString DesktopEntryUrlSchemeRegistrar::desktopFilePath(const QString& scheme) const {
    return QDir(m_dataHome).filePath(QStringLiteral("applications/") + desktopFileName(scheme));
}

QString DesktopEntryUrlSchemeRegistrar::mimeAppsPath() const {
    return QDir(m_configHome).filePath(QStringLiteral("mimeapps.list"));
}

void DesktopEntryUrlSchemeRegistrar::registerScheme(const QString& scheme, const QString& executablePath) {
    const QString mimeType = QStringLiteral("x-scheme-handler/") + scheme;
    // The Quit action is the quit command of desktops without a tray.
    const QString exec = desktopExecArgument(executablePath);
    // All four values go in with one arg() call, so a "%1" inside a name or path is not filled in
    // again. "%u" is no numbered placeholder and stays for the desktop to replace with the URL.
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=%1\n"
                                         "Exec=%2 %u\n"
                                         "NoDisplay=true\n"
                                         "Terminal=false\n"
                                         "MimeType=%3;\n"
                                         "Actions=quit;\n"
                                         "\n"
                                         "[Desktop Action quit]\n"
                                         "Name=Quit\n"
                                         "Name[zh_CN]=%4\n"
                                         "Exec=%2 --quit\n")
                              .arg(m_applicationName, exec, mimeType, QStringLiteral("退出"));
    // The entry is written first, so mimeapps.list is left alone if that fails and does not point
    // to a file that was never written.
    writeAtomically(desktopFilePath(scheme), entry);
    writeAtomically(mimeAppsPath(),
                    withDefaultApplication(readText(mimeAppsPath()), mimeType, desktopFileName(scheme)));
}

// Escapes in two passes, first for the quoted argument and then for the value holding it. The
// argument /opt/a $b% becomes "/opt/a \$b%" and then "/opt/a \\$b%%". A backslash in the path ends
// up as four.
QString desktopExecArgument(const QString& argument) {
    if (argument.contains(QLatin1Char('\n')) || argument.contains(QLatin1Char('\r')))
        throw engine::AppError(QStringLiteral("A program path with a line break cannot be registered"));
    static const QString reserved = QStringLiteral(" \t\"'\\><~|&;$*?#()`");
    const bool needsQuotes = argument.isEmpty() ||
        std::any_of(argument.begin(), argument.end(), [](QChar c) { return reserved.contains(c); });
    // A backslash counts as reserved, so only "%" can still need doubling here.
    if (!needsQuotes) return QString(argument).replace(QLatin1Char('%'), QStringLiteral("%%"));
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    // The Exec value is itself an escaped string: a backslash is written twice, "%" starts a field code.
    QString value;
    for (const QChar c : quoted) {
        if (c == QLatin1Char('\\')) value += QLatin1Char('\\');
        if (c == QLatin1Char('%')) value += QLatin1Char('%');
        value += c;
    }
    return value;
}

QString withDefaultApplication(const QString& mimeAppsText, const QString& key, const QString& value) {
    static const QString group = QStringLiteral("[Default Applications]");
    QStringList lines = mimeAppsText.split(QLatin1Char('\n'));
    // Text ending in a line break splits into one extra empty string; dropping it keeps the final
    // break from doubling. Empty text becomes an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    const QString line = key + QLatin1Char('=') + value;

    qsizetype groupStart = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed() == group) {
            groupStart = i;
            break;
        }
    }
    if (groupStart < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty()) lines << QString();
        lines << group << line;
        return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }
    // Ends up just past the group's last nonblank line, so blank lines before the next group stay
    // below the new one. With the group at 0, an entry at 1, a blank at 2 and another group at 3,
    // it is 2.
    qsizetype insertAt = groupStart + 1;
    for (qsizetype i = groupStart + 1; i < lines.size(); ++i) {
        const QString trimmed = lines[i].trimmed();
        // The same key under a later group means something else and is left untouched.
        if (trimmed.startsWith(QLatin1Char('['))) break;
        // Compares the whole name before the first "=", so a longer key with the same beginning
        // does not match.
        if (trimmed.section(QLatin1Char('='), 0, 0).trimmed() == key) {
            lines[i] = line;
            return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
        }
        if (!trimmed.isEmpty()) insertAt = i + 1;
    }
    lines.insert(insertAt, line);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace platform::linux
