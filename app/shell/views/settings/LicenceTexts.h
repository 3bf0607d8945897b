#pragma once

#include <QList>
#include <QString>

namespace shell {

// An open-source package built into the program, as its Debian copyright file gives it.
struct ApplicationPackage {
    QString name;
    QString description;
    QString homepage;
    QString version;
    QString licence;
    bool operator==(const ApplicationPackage&) const = default;
};

// The built-in table of packages (licences/packages.json, made by scripts/package-licences).
// Throws AppError when the table cannot be read.
QList<ApplicationPackage> applicationPackages();

// A licence as shown in a column narrower than its lines: the lines of a paragraph that were
// broken only for width join, so the view wraps them once. Blank lines, indented lines, list
// items, copyright lines and the line after a short one keep their own line.
QString reflowLicence(const QString& text);

// The text of a licence asset below root ("<root>/<asset>"). Throws AppError with the reason
// when it cannot be read.
QString readLicenceAsset(const QString& root, const QString& asset);

} // namespace shell
