#pragma once

#include "EmailCodeLogin.h"

#include "AppLocalizations.h"

#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace engine {
class Clock;
}
namespace settings {
class SnackBarQueue;
}

namespace ui {
class BusyIndicator;
}

namespace shell {

// The e-mail and code fields, the send area with its countdown, and Login. Emits signedIn when
// the code was accepted; a result that comes after the form went is dropped.
class EmailCodeLoginForm final : public QWidget {
    Q_OBJECT
public:
    EmailCodeLoginForm(account::AuthService& service, engine::Clock& clock, const settings::AppLocalizations& texts,
                       settings::SnackBarQueue* snackBars, QWidget* parent = nullptr);
    ~EmailCodeLoginForm() override;

signals:
    void signedIn();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void applyState(const account::EmailCodeLoginState& state);

    engine::Clock& m_clock;
    settings::SnackBarQueue* m_snackBars;
    settings::AppLocalizations m_texts;
    QLineEdit* m_email;
    QLineEdit* m_code;
    QLabel* m_codeError;
    QStackedWidget* m_sendArea;
    QPushButton* m_send;
    QWidget* m_countdownBox;
    QPushButton* m_login;
    ui::BusyIndicator* m_loginBusy;
    std::unique_ptr<account::EmailCodeLogin> m_model;
};

} // namespace shell
