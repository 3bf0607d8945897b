// Feeds any bytes, as a body the sign-in back end answers with, to what the client reads of
// it: a failed answer's message and a session. A session read must survive being kept: its own
// JSON (what the secure store holds) must read back to the same session.

#include "AuthSession.h"
#include "BackendMessage.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    (void)account::backendMessageOf(body);
    // A clock of these years; the back end's expiry is relative to it or absolute.
    constexpr qint64 kNow = 1'800'000'000;
    const std::optional<account::AuthSession> session = account::AuthSession::fromJson(body, kNow);
    if (!session) return 0;
    if (session->accessToken.isEmpty() || session->user.id.isEmpty()) std::abort();
    std::optional<account::AuthSession> kept = account::AuthSession::fromJson(session->toJson(), kNow);
    if (!kept) std::abort();
    // An expiry at or before the epoch is kept as none, which reads back as "now": expired both.
    if (session->expiresAt <= 0) {
        if (kept->expiresAt > kNow) std::abort();
        kept->expiresAt = session->expiresAt;
    }
    if (*kept != *session) std::abort();
    (void)session->describe();
    return 0;
}
