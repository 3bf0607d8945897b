#include "AccountPage.h"

#include "AccountErrors.h"
#include "LoginPage.h"
#include "SettingItem.h"

#include "AuthController.h"
#include "AuthService.h"
#include "Card.h"
#include "Detach.h"
#include "DialogFrame.h"
#include "MakeChild.h"
#include "SnackBarQueue.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace shell {

namespace {
const QString kAccountDangerStyle = QStringLiteral("QPushButton { background: #b3261e; color: white; border-radius: 6px; padding: 6px 16px; }"
                                            "QPushButton:disabled { background: #d9a19c; }");
} // namespace

AccountPage::AccountPage(bool showAppBar, const AccountPageServices& services, platform::UrlLauncher& urls,
                         settings::SnackBarQueue* snackBars, const settings::AppLocalizations& texts, QWidget* parent)
    : SettingsPage(showAppBar, parent), m_services(services), m_snackBars(snackBars), m_texts(texts) {
    setObjectName(QStringLiteral("accountPage"));
    if (!showAppBar) {
        m_heading = ui::makePlainLabel(this, QStringLiteral("branchTitle"));
        content()->addWidget(m_heading);
    }
    m_body = ui::makeChild<QStackedWidget>(this);
    content()->addWidget(m_body, 1);

    m_unavailable = ui::makePlainLabel(m_body, QStringLiteral("signInUnavailable"));
    m_unavailable->setWordWrap(true);
    m_unavailable->setAlignment(Qt::AlignCenter);
    m_body->addWidget(m_unavailable);

    const bool available = m_services.auth && m_services.controller && m_services.auth->isAvailable();
    if (available) {
        m_login = ui::makeChild<LoginPage>(m_body, m_services, urls, snackBars, texts);
        m_body->addWidget(m_login);
    }

    m_account = ui::makeChild<QWidget>(m_body);
    auto column = std::make_unique<QVBoxLayout>();
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    auto row = std::make_unique<QHBoxLayout>();
    row->setSpacing(10);
    m_emailLabel = ui::makePlainLabel(m_account, QStringLiteral("accountEmailLabel"));
    row->addWidget(m_emailLabel);
    m_email = ui::makePlainLabel(m_account, QStringLiteral("accountEmail"));
    m_email->setMinimumWidth(1);
    row->addWidget(m_email, 1);
    column->addLayout(row.release());
    column->addSpacing(10);
    auto actions = std::make_unique<QHBoxLayout>();
    actions->setSpacing(10);
    actions->addStretch(1);
    m_logout = ui::makeChild<QPushButton>(m_account);
    m_logout->setObjectName(QStringLiteral("accountLogout"));
    actions->addWidget(m_logout);
    m_delete = ui::makeChild<QPushButton>(m_account);
    m_delete->setObjectName(QStringLiteral("accountDelete"));
    m_delete->setStyleSheet(kAccountDangerStyle);
    actions->addWidget(m_delete);
    actions->addStretch(1);
    column->addLayout(actions.release());
    column->addStretch(1);
    m_account->setLayout(column.release());
    m_body->addWidget(m_account);

    connect(m_logout, &QPushButton::clicked, this, [this] {
        if (!m_busy) engine::detach(runLogout(), QStringLiteral("logout"));
    });
    connect(m_delete, &QPushButton::clicked, this, [this] { confirmDelete(); });

    retranslate(texts);
    if (available)
        m_states = m_services.controller->states().subscribe([this](const account::AuthState&) { render(); });
}

AccountPage::~AccountPage() = default;

QString AccountPage::titleOf(const settings::AppLocalizations& texts) const {
    return settingItemTitle(SettingItem::account, texts);
}

void AccountPage::retranslateContent(const settings::AppLocalizations& texts) {
    m_texts = texts;
    if (m_heading) m_heading->setText(titleOf(texts));
    m_unavailable->setText(signInUnavailableText(texts));
    if (m_login) m_login->retranslate(texts);
    m_emailLabel->setText(texts.text(QStringLiteral("邮箱"), QStringLiteral("Email")));
    m_logout->setText(texts.text(QStringLiteral("登出"), QStringLiteral("Logout")));
    m_delete->setText(texts.text(QStringLiteral("删除账户"), QStringLiteral("Delete Account")));
    render();
}

void AccountPage::render() {
    if (!m_login) {
        m_body->setCurrentWidget(m_unavailable);
        return;
    }
    const std::optional<account::AccountUser> user = m_services.controller->state().user;
    if (!user) {
        m_body->setCurrentWidget(m_login);
        return;
    }
    // One line, cut with an ellipsis when too long.
    m_email->setText(m_email->fontMetrics().elidedText(user->email, Qt::ElideRight, qMax(m_email->width(), 200)));
    m_email->setToolTip(user->email);
    m_logout->setEnabled(!m_busy);
    m_delete->setEnabled(!m_busy);
    m_body->setCurrentWidget(m_account);
}

// The local session goes either way; a failure of the back end's sign-out is still said.
QCoro::Task<> AccountPage::runLogout() {
    const std::weak_ptr<int> life = m_life;
    m_busy = true;
    render();
    std::optional<QString> error;
    try {
        co_await m_services.auth->logout();
    } catch (const engine::AppError& e) {
        error = accountErrorText(e, m_texts);
    }
    if (life.expired()) co_return;
    m_busy = false;
    render();
    if (error && m_snackBars) m_snackBars->showSnackBar(*error, kAccountMessageTime);
}

void AccountPage::confirmDelete() {
    if (m_busy) return;
    auto* dialog = ui::makeChild<QDialog>(this);
    dialog->setObjectName(QStringLiteral("deleteAccountDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    ui::frameDialog(*dialog, *window(), m_texts.text(QStringLiteral("删除账户"), QStringLiteral("Delete Account")), m_texts);
    auto column = std::make_unique<QVBoxLayout>();
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    QLabel* title = ui::makePlainLabel(dialog, QStringLiteral("deleteAccountTitle"));
    title->setProperty("cardTitle", true);
    title->setText(dialog->windowTitle());
    column->addWidget(title);
    QLabel* text = ui::makePlainLabel(dialog, QStringLiteral("deleteAccountText"));
    text->setWordWrap(true);
    text->setText(m_texts.text(QStringLiteral("确定要删除账户吗？此操作无法撤销。"),
                               QStringLiteral("Are you sure you want to delete your account? This action cannot be undone.")));
    column->addWidget(text);
    auto actions = std::make_unique<QHBoxLayout>();
    actions->addStretch(1);
    auto* cancel = ui::makeChild<QPushButton>(dialog, m_texts.text(QStringLiteral("取消"), QStringLiteral("Cancel")));
    cancel->setObjectName(QStringLiteral("deleteAccountCancel"));
    actions->addWidget(cancel);
    auto* confirm = ui::makeChild<QPushButton>(dialog, m_texts.text(QStringLiteral("删除"), QStringLiteral("Delete")));
    confirm->setObjectName(QStringLiteral("deleteAccountConfirm"));
    confirm->setStyleSheet(kAccountDangerStyle);
    actions->addWidget(confirm);
    column->addLayout(actions.release());
    dialog->setLayout(column.release());
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, dialog, [this, dialog, cancel, confirm] {
        cancel->setEnabled(false);
        confirm->setEnabled(false);
        engine::detach(runDelete(dialog), QStringLiteral("deleteAccount"));
    });
    dialog->open();
}

// The dialog stays, busy, until the back end answered.
QCoro::Task<> AccountPage::runDelete(QWidget* dialog) {
    const std::weak_ptr<int> life = m_life;
    QPointer<QWidget> shown = dialog;
    m_busy = true;
    render();
    std::optional<QString> error;
    try {
        co_await m_services.auth->deleteAccount();
    } catch (const engine::AppError& e) {
        error = accountErrorText(e, m_texts);
    }
    if (life.expired()) co_return;
    m_busy = false;
    if (shown) shown->close();
    render();
    if (error && m_snackBars) m_snackBars->showSnackBar(*error, kAccountMessageTime);
}

} // namespace shell
