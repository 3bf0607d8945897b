#pragma once

#include <QList>
#include <QString>

namespace servers {

// What the two server configurations are filled with.
struct DeployTemplateValues {
    QList<int> vmessPorts{};
    QList<int> shadowsocksPorts{};
    QString uuid{};
    QString sshUser{};
};

// A portable POSIX user name of at most 32 characters: the user goes into paths on the server.
bool isPortableUserName(const QString& user);

// Where the certificate and its key are placed on the server.
QString deployedCertificatePath(const QString& sshUser);
QString deployedKeyPath(const QString& sshUser);

// Every placeholder of the templates stands inside quotes; values are escaped for the file's
// string syntax, so no value can change the file's structure.
QString fillXrayTemplate(const QString& json, const DeployTemplateValues& values);
QString fillHysteriaTemplate(const QString& yaml, const DeployTemplateValues& values);

} // namespace servers
