#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace settings {
class AppLocalizations;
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

// The text to show for a failed server call: a host-key mismatch in the user's language with both
// fingerprints, the core's known failures in the user's language with the system's reason after
// them, anything else as the core wrote it.
QString serverErrorText(const QString& coreText, const settings::AppLocalizations& texts);

} // namespace servers
