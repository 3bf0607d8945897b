#pragma once

#include "AccountPageServices.h"

#include "AppLocalizations.h"
#include "Subscription.h"

#include <QCoroTask>
#include <QWidget>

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

// Sign-in: by e-mail code, or with Google or Microsoft in the browser (not when elevated),
// with the agreement below. Once someone is signed in it says so and goes to the account.
class LoginPage final : public QWidget {
    Q_OBJECT
public:
    LoginPage(const AccountPageServices& services, platform::UrlLauncher& urls, settings::SnackBarQueue* snackBars,
              const settings::AppLocalizations& texts, QWidget* parent = nullptr);
    ~LoginPage() override;

    void retranslate(const settings::AppLocalizations& texts);
    bool isBusy() const { return m_busy; }

private:
    void render();
    void startProvider(int provider);
    void openEmailForm();
    QCoro::Task<> runProvider(int provider);
    QCoro::Task<> runEmailForm();

    AccountPageServices m_services;
    platform::UrlLauncher& m_urls;
    settings::SnackBarQueue* m_snackBars;
    settings::AppLocalizations m_texts;
    bool m_busy = false;
    QStackedWidget* m_body;
    QLabel* m_success;
    QWidget* m_busyView;
    QWidget* m_choices;
    QLabel* m_title;
    QPushButton* m_email;
    QPushButton* m_google = nullptr;
    QPushButton* m_microsoft = nullptr;
    QLabel* m_agreement;
    engine::Subscription m_states;
    std::shared_ptr<int> m_life = std::make_shared<int>(0);
};

} // namespace shell
