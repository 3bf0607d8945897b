#include "AuthMethod.h"

#include "AppError.h"

namespace db {

std::int64_t authMethodIndex(AuthMethod method) { return static_cast<std::int64_t>(method); }

AuthMethod authMethodFromIndex(std::int64_t index) {
    switch (index) {
    case 0: return AuthMethod::password;
    case 1: return AuthMethod::sshKey;
    default: throw engine::AppError(QStringLiteral("Invalid AuthMethod index %1").arg(index));
    }
}

QString authMethodName(AuthMethod method) {
    return method == AuthMethod::password ? QStringLiteral("password") : QStringLiteral("sshKey");
}

} // namespace db
