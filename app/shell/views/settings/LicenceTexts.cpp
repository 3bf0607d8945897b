/*
 * Reads licence texts and the built-in package table, and rejoins licence lines that were broken
 * for width. Both readers go through readAll, which turns a file that can't be opened into an
 * AppError naming the path and the reason.
 */
#include "LicenceTexts.h"

#include "AppError.h"
#include "SettingsIcons.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace shell {

namespace {
QByteArray readAll(const QString& path) {
    // Comes before the open because the path may point into the built-in resources, as
    // ":/settings/..." does.
    ensureSettingsAssets();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw engine::AppError(path + QStringLiteral(": ") + file.errorString());
    return file.readAll();
}
} // namespace

QString reflowLicence(const QString& text) {
    // Shorter than this, a line ended where its author wanted it to.
    constexpr qsizetype kBrokenForWidth = 55;
    static const QRegularExpression ownLine(
        QStringLiteral(R"(^(\s|[-*•]\s|\d+[.)]\s|\([0-9a-zA-Z]{1,4}\)\s|[a-zA-Z0-9]{1,3}[.)]\s|Copyright\b))"));
    const QStringList lines = text.split(QLatin1Char('\n'));
    QString flowed;
    flowed.reserve(text.size());
    QString previous;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        // A 70-character line followed by "software is" joins with a space; after a 54-character
        // line the break stays. A blank line keeps its break and, having length 0, also protects
        // the line after it.
        const bool joins = i > 0 && !line.isEmpty() && previous.trimmed().size() >= kBrokenForWidth &&
                           !ownLine.match(line).hasMatch();
        if (i > 0) flowed += joins ? QLatin1Char(' ') : QLatin1Char('\n');
        flowed += line;
        // The source line, not the joined text, so each length is measured on one line alone.
        previous = line;
    }
    return flowed;
}

QString readLicenceAsset(const QString& root, const QString& asset) {
    return QString::fromUtf8(readAll(QDir(root).filePath(asset)));
}

QList<ApplicationPackage> applicationPackages() {
    const QString path = QStringLiteral(":/settings/licences/packages.json");
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(readAll(path), &error);
    if (!document.isArray()) throw engine::AppError(path + QStringLiteral(": ") + error.errorString());
    QList<ApplicationPackage> packages;
    for (const QJsonValue& value : document.array()) {
        // A missing or non-string field becomes an empty string, not an error.
        const QJsonObject row = value.toObject();
        packages.append({row.value(QStringLiteral("name")).toString(), row.value(QStringLiteral("description")).toString(),
                         row.value(QStringLiteral("homepage")).toString(), row.value(QStringLiteral("version")).toString(),
                         row.value(QStringLiteral("licence")).toString()});
    }
    return packages;
}

} // namespace shell
