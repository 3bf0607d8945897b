#pragma once

#include "AuthService.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace account {

// "^[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\.[a-zA-Z]{2,}$" over the whole text.
bool isValidLoginEmail(const QString& email);
// One or more decimal digits, nothing else.
bool isValidLoginCode(const QString& code);

struct EmailCodeLoginState {
    bool codePending = false;  // a code was requested and the resend countdown runs
    bool sending = false;
    bool verifying = false;
    std::optional<QString> codeError;  // the last code request's error text
    bool operator==(const EmailCodeLoginState&) const = default;
};

// The e-mail code form's logic. A form that goes while a request runs drops its result.
class EmailCodeLogin {
public:
    struct Callbacks {
        std::function<void(const EmailCodeLoginState&)> changed;
        std::function<void()> signedIn;                          // close the form
        std::function<void(const engine::AppError&)> loginFailed; // show the text for 4 s
        // The text shown for a failed code request; empty: the error's own text.
        std::function<QString(const engine::AppError&)> describe;
    };
    EmailCodeLogin(AuthService& service, Callbacks callbacks);
    ~EmailCodeLogin();
    EmailCodeLogin(const EmailCodeLogin&) = delete;
    EmailCodeLogin& operator=(const EmailCodeLogin&) = delete;

    const EmailCodeLoginState& state() const { return m_state; }
    // Nothing happens for an address that does not match the pattern.
    void send(const QString& email);
    // Nothing happens unless both the address and the code match their patterns.
    void login(const QString& email, const QString& code);
    // The countdown ended: Send comes back.
    void countdownEnded();

private:
    QCoro::Task<> runSend(QString email);
    QCoro::Task<> runLogin(QString email, QString code);
    void update(const std::function<void(EmailCodeLoginState&)>& change);

    AuthService& m_service;
    Callbacks m_callbacks;
    EmailCodeLoginState m_state;
    std::shared_ptr<int> m_life = std::make_shared<int>(0);
};

} // namespace account
