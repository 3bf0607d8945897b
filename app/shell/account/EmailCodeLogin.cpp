/*
 * Checks the form's input, then runs each request as a detached coroutine whose progress shows as
 * changes of one state value. Sending and logging in each refuse bad input and a second request of
 * their own kind. The coroutine marks itself busy, awaits the service, and checks a weak token
 * before it changes the state again.
 */
#include "EmailCodeLogin.h"

#include "Detach.h"

#include <QRegularExpression>

namespace account {

bool isValidLoginEmail(const QString& email) {
    // Anchored: "$" alone would also take a text that ends in a line break.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\\.[a-zA-Z]{2,}")));
    return !email.isEmpty() && pattern.match(email).hasMatch();
}

bool isValidLoginCode(const QString& code) {
    // ASCII digits only: \\d would take other scripts' digits too.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+")));
    return pattern.match(code).hasMatch();
}

EmailCodeLogin::EmailCodeLogin(AuthService& service, Callbacks callbacks)
    : m_service(service), m_callbacks(std::move(callbacks)) {}

EmailCodeLogin::~EmailCodeLogin() = default;

// The change is made on a copy and compared, so the listener hears of several changed fields once,
// and of nothing when no field differs. The new state is stored before the call, so a listener
// that reads state() sees it.
void EmailCodeLogin::update(const std::function<void(EmailCodeLoginState&)>& change) {
    EmailCodeLoginState next = m_state;
    change(next);
    if (next == m_state) return;
    m_state = std::move(next);
    if (m_callbacks.changed) m_callbacks.changed(m_state);
}

void EmailCodeLogin::send(const QString& email) {
    if (!isValidLoginEmail(email) || m_state.sending) return;
    engine::detach(runSend(email), QStringLiteral("sendLoginCode"));
}

void EmailCodeLogin::login(const QString& email, const QString& code) {
    if (!isValidLoginEmail(email) || !isValidLoginCode(code) || m_state.verifying) return;
    engine::detach(runLogin(email, code), QStringLiteral("verifyLoginCode"));
}

void EmailCodeLogin::countdownEnded() {
    update([](EmailCodeLoginState& s) { s.codePending = false; });
}

// A failed request still starts the countdown: it also paces retries.
QCoro::Task<> EmailCodeLogin::runSend(QString email) {
    // Taken before the await, during which the form may go. The address is a by-value parameter
    // for the same reason: the caller's string need not outlive the suspension.
    const std::weak_ptr<int> life = m_life;
    update([](EmailCodeLoginState& s) {
        s.sending = true;
        s.codeError.reset();
    });
    std::optional<QString> error;
    try {
        co_await m_service.sendLoginCode(email);
    } catch (const engine::AppError& e) {
        error = m_callbacks.describe ? m_callbacks.describe(e) : e.text();
    }
    if (life.expired()) co_return;
    // One update for all three fields, so the form is never told that sending ended without also
    // seeing the countdown start.
    update([&](EmailCodeLoginState& s) {
        s.codeError = error;
        s.codePending = true;
        s.sending = false;
    });
}

QCoro::Task<> EmailCodeLogin::runLogin(QString email, QString code) {
    const std::weak_ptr<int> life = m_life;
    update([](EmailCodeLoginState& s) { s.verifying = true; });
    // Carried out of the catch block so that verifying is cleared first; loginFailed can then
    // start another login, which would otherwise be ignored.
    std::optional<engine::AppError> failure;
    try {
        co_await m_service.verifyLoginCode(email, code);
    } catch (const engine::AppError& e) {
        failure = e;
    }
    if (life.expired()) co_return;
    update([](EmailCodeLoginState& s) { s.verifying = false; });
    if (failure) {
        if (m_callbacks.loginFailed) m_callbacks.loginFailed(*failure);
    } else if (m_callbacks.signedIn) {
        m_callbacks.signedIn();
    }
}

} // namespace account
