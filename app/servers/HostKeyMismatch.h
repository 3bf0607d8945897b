#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace engine {
class AppError;
}
namespace settings {
class AppLocalizations;
struct FailureText;
}

namespace servers {

// An SSH public-key blob's fingerprint as OpenSSH prints it: "SHA256:" and the unpadded Base64
// of the blob's SHA-256.
QString sshFingerprint(const QByteArray& blob);

// The two keys of the core's refusal of a server whose host key is not the pinned one.
struct HostKeyMismatch {
    QString serverFingerprint;
    QString pinnedFingerprint;
    bool operator==(const HostKeyMismatch&) const = default;
};

// The mismatch the core's error text reports, or none for any other text.
std::optional<HostKeyMismatch> hostKeyMismatchOf(const QString& coreText);

// What a failed server call means: a host-key mismatch with both fingerprints, else the class of
// the core's reason (a wrong password, a refused or timed-out connection, ...), in the user's
// language, with the core's text as the detail.
settings::FailureText serverFailure(const QString& coreText, const settings::AppLocalizations& texts,
                                    std::optional<int> rpcCode = std::nullopt);
// True for a failure the server gave after the login (its status reading or its SFTP), where
// "failed to connect" would be wrong.
bool isServerReachedFailure(const QString& coreText);
// True for the core's report that the server refused the login (a wrong user name, password or
// key), which is no failed connection either.
bool isLoginRefusedFailure(const QString& coreText);
// The same as one text, the detail on a line of its own.
QString serverErrorText(const QString& coreText, const settings::AppLocalizations& texts);
// A snack bar's text for a failed server call: the lead, the meaning and the core's text below.
QString serverFailureText(const settings::AppLocalizations& texts, const QString& lead, const engine::AppError& error);

} // namespace servers
