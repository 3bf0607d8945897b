/*
 * Lays out the e-mail and code fields and ties them to an EmailCodeLogin model that holds the
 * state of the sign-in. Send and Login hand the typed text to the model, which answers through
 * callbacks: one redraws the form from a state, one emits signedIn, one shows an error in the
 * snack bar and one turns an error into text. While a code is pending the send area holds a
 * countdown, whose end is reported back to the model. The widgets are made before the model, since
 * its callbacks use them.
 */
#include "EmailCodeLoginForm.h"

#include "AccountErrors.h"
#include "BusyIndicator.h"
#include "ResendCountdown.h"

#include "AppLocalizations.h"
#include "Card.h"
#include "MakeChild.h"
#include "SnackBarQueue.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <chrono>

namespace shell {

namespace {
constexpr int kResendCountdownSeconds = 60;
// The least size wanted for the dialog, not a fixed one: showEvent enlarges to it and leaves a
// larger dialog alone.
constexpr int kDialogWidth = 460;
constexpr int kDialogHeight = 330;
} // namespace

EmailCodeLoginForm::EmailCodeLoginForm(account::AuthService& service, engine::Clock& clock,
                                       const settings::AppLocalizations& texts, settings::SnackBarQueue* snackBars,
                                       QWidget* parent)
    : QWidget(parent), m_clock(clock), m_snackBars(snackBars), m_texts(texts) {
    setObjectName(QStringLiteral("emailCodeLoginForm"));
    auto column = std::make_unique<QVBoxLayout>();
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(0);

    m_email = ui::makeChild<QLineEdit>(this);
    m_email->setObjectName(QStringLiteral("loginEmail"));
    m_email->setPlaceholderText(texts.text(QStringLiteral("邮箱"), QStringLiteral("Email")));
    column->addWidget(m_email);
    column->addSpacing(10);

    auto codeRow = std::make_unique<QHBoxLayout>();
    m_code = ui::makeChild<QLineEdit>(this);
    m_code->setObjectName(QStringLiteral("loginCode"));
    m_code->setPlaceholderText(texts.text(QStringLiteral("验证码"), QStringLiteral("Verification Code")));
    codeRow->addWidget(m_code, 1);
    // Three pages share this place: the Send button, a busy indicator and the box for the
    // countdown. The model's state picks the one on view.
    m_sendArea = ui::makeChild<QStackedWidget>(this);
    m_send = ui::makeChild<QPushButton>(m_sendArea, texts.text(QStringLiteral("发送"), QStringLiteral("Send")));
    m_send->setObjectName(QStringLiteral("loginSend"));
    m_send->setProperty("flat", true);
    m_sendArea->addWidget(m_send);
    auto* sending = ui::makeChild<ui::BusyIndicator>(m_sendArea, 12);
    m_sendArea->addWidget(sending);
    m_countdownBox = ui::makeChild<QWidget>(m_sendArea);
    auto countdownLayout = std::make_unique<QHBoxLayout>();
    countdownLayout->setContentsMargins(0, 0, 5, 0);
    m_countdownBox->setLayout(countdownLayout.release());
    m_sendArea->addWidget(m_countdownBox);
    // A fixed width keeps the code field from changing size when the pages are swapped.
    m_sendArea->setFixedWidth(80);
    codeRow->addWidget(m_sendArea);
    column->addLayout(codeRow.release());
    m_codeError = ui::makePlainLabel(this, QStringLiteral("loginCodeError"));
    m_codeError->setStyleSheet(QStringLiteral("color: #b3261e;"));
    m_codeError->setWordWrap(true);
    m_codeError->hide();
    column->addWidget(m_codeError);
    column->addSpacing(20);

    auto* loginArea = ui::makeChild<QStackedWidget>(this);
    m_login = ui::makeChild<QPushButton>(loginArea, texts.text(QStringLiteral("登录"), QStringLiteral("Login")));
    m_login->setObjectName(QStringLiteral("loginSubmit"));
    m_login->setMinimumHeight(50);
    // Enter in either field logs in.
    m_login->setDefault(true);
    m_loginBusy = ui::makeChild<ui::BusyIndicator>(loginArea, 12);
    loginArea->addWidget(m_login);
    loginArea->addWidget(m_loginBusy);
    loginArea->setMinimumHeight(50);
    column->addWidget(loginArea);
    column->addStretch(1);
    setLayout(column.release());
    setMinimumWidth(360);

    // Made last, as the callbacks reach for the widgets above. The captured sending and loginArea
    // are children of this form, so the pointers hold as long as it does.
    m_model = std::make_unique<account::EmailCodeLogin>(
        service,
        account::EmailCodeLogin::Callbacks{
            [this, sending, loginArea](const account::EmailCodeLoginState& state) {
                applyState(state);
                // A pending code is tested first, so the countdown wins even if a state also says
                // sending.
                m_sendArea->setCurrentWidget(state.codePending ? m_countdownBox : state.sending ? sending : static_cast<QWidget*>(m_send));
                loginArea->setCurrentWidget(state.verifying ? static_cast<QWidget*>(m_loginBusy) : m_login);
            },
            [this] { emit signedIn(); },
            [this](const engine::AppError& error) {
                // Without a snack bar queue the message is dropped.
                if (m_snackBars) m_snackBars->showSnackBar(accountErrorText(error, m_texts), kAccountMessageTime);
            },
            [this](const engine::AppError& error) { return accountErrorText(error, m_texts); },
        });
    connect(m_send, &QPushButton::clicked, this, [this] { m_model->send(m_email->text()); });
    connect(m_login, &QPushButton::clicked, this, [this] { m_model->login(m_email->text(), m_code->text()); });
}

EmailCodeLoginForm::~EmailCodeLoginForm() = default;

// The dialog's scroll area does not pass the form's size on; the dialog is made to fit it.
void EmailCodeLoginForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (auto* dialog = qobject_cast<QDialog*>(window())) {
        // Each side grows on its own: a dialog of 500 by 300 is asked to become 500 by 330, one of
        // 420 by 400 becomes 460 by 400. Shown as a page, the form's window is no QDialog and
        // nothing is resized.
        dialog->resize(dialog->size().expandedTo(QSize(kDialogWidth, kDialogHeight)));
        dialog->setAccessibleName(m_texts.text(QStringLiteral("邮箱登录"), QStringLiteral("Login by Email")));
    }
}

// Brings the error line and the countdown in step with the state; the caller then picks the
// visible pages. It can run again for the same state without harm.
void EmailCodeLoginForm::applyState(const account::EmailCodeLoginState& state) {
    m_codeError->setVisible(state.codeError.has_value());
    m_codeError->setText(state.codeError.value_or(QString()));
    // The child itself records whether a countdown runs, so a second state with codePending set
    // finds it and does not start again from 60.
    auto* holder = m_countdownBox->findChild<ResendCountdown*>();
    if (state.codePending && !holder) {
        // A new countdown after every send, from 60 again.
        auto* countdown = ui::makeChild<ResendCountdown>(m_countdownBox, m_clock, kResendCountdownSeconds,
                                                         [this] { m_model->countdownEnded(); });
        countdown->setMinimumSize(20, 20);
        m_countdownBox->layout()->addWidget(countdown);
    } else if (!state.codePending && holder) {
        // This can be reached from the countdown's own callback, so the widget must not be deleted
        // on the spot. Taking its parent away at once makes the next findChild miss it, and a new
        // send then gets a new countdown.
        holder->deleteLater();
        holder->setParent(nullptr);
    }
}

} // namespace shell
