#pragma once

#include <QList>
#include <QString>

namespace servers {

// What the two server configurations are filled with.
struct DeployTemplateValues {
    QList<int> vmessPorts{};
    QList<int> shadowsocksPorts{};
    QString uuid{};
};

// A portable POSIX user name of at most 32 characters.
bool isPortableUserName(const QString& user);

// Where the certificate and its key are placed on the server: below the SSH user's home, which
// the core puts in for "~" as the server reports it (root's is rarely /home/root).
QString deployedCertificatePath();
QString deployedKeyPath();

// Every placeholder of the templates stands inside quotes; values are escaped for the file's
// string syntax, so no value can change the file's structure.
QString fillXrayTemplate(const QString& json, const DeployTemplateValues& values);
QString fillHysteriaTemplate(const QString& yaml, const DeployTemplateValues& values);

} // namespace servers
