#pragma once

#include "AccountPageServices.h"
#include "SettingsPage.h"

#include "Subscription.h"

#include <QCoroTask>

#include <memory>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace platform {
class UrlLauncher;
}
namespace settings {
class SnackBarQueue;
}

namespace shell {

class LoginPage;

// The account entry: the login page while nobody is signed in, else the address with Logout
// and Delete Account; a notice when this installation has no sign-in.
class AccountPage final : public SettingsPage {
    Q_OBJECT
public:
    AccountPage(bool showAppBar, const AccountPageServices& services, platform::UrlLauncher& urls,
                settings::SnackBarQueue* snackBars, const settings::AppLocalizations& texts, QWidget* parent = nullptr);
    ~AccountPage() override;

protected:
    QString titleOf(const settings::AppLocalizations& texts) const override;
    void retranslateContent(const settings::AppLocalizations& texts) override;

private:
    void render();
    void confirmDelete();
    QCoro::Task<> runLogout();
    QCoro::Task<> runDelete(QWidget* dialog);

    AccountPageServices m_services;
    settings::SnackBarQueue* m_snackBars;
    settings::AppLocalizations m_texts;
    QLabel* m_heading = nullptr;
    QStackedWidget* m_body;
    QLabel* m_unavailable;
    LoginPage* m_login = nullptr;
    QWidget* m_account;
    QLabel* m_emailLabel;
    QLabel* m_email;
    QPushButton* m_logout;
    QPushButton* m_delete;
    bool m_busy = false;
    engine::Subscription m_states;
    std::shared_ptr<int> m_life = std::make_shared<int>(0);
};

} // namespace shell
