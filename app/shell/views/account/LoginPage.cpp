/*
 * Offers the ways to sign in and follows the sign-in until a user is there. One stack holds a
 * success label, a busy view and the choices, and render picks among them from the controller's
 * state and m_busy. The provider buttons start a coroutine that sets m_busy around the sign-in and
 * reports failures in the snack bar; the e-mail button opens EmailCodeLoginForm in an editor that
 * closes on signedIn. Whichever way was taken, the subscription to the controller's states moves
 * on to the account entry once a user appears.
 */
#include "LoginPage.h"

#include "AccountErrors.h"
#include "AppRoot.h"
#include "BusyIndicator.h"
#include "EmailCodeLoginForm.h"
#include "NearestNavigator.h"
#include "ProductLinks.h"

#include "AuthController.h"
#include "AuthService.h"
#include "Card.h"
#include "Detach.h"
#include "FailureText.h"
#include "MakeChild.h"
#include "ShowEditor.h"
#include "SnackBarQueue.h"
#include "UrlLauncher.h"

#include <QCoroSignal>
#include <QIcon>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

// A static library's resources are linked in only when something refers to them; the macro
// declares a global function, so it stands outside every namespace.
static void initAccountAssets() {
    // The static is set up on the first call only, so later pages do not register the resources
    // again.
    static const bool loaded = [] {
        Q_INIT_RESOURCE(account_assets);
        return true;
    }();
    (void)loaded;
}

namespace shell {

namespace {
// The width is used as a maximum and the height as a minimum.
constexpr QSize kLoginButtonSize{270, 50};
constexpr int kAgreementWidth = 320;

// 270 wide where there is room, narrower where there is not.
QPushButton* choiceButton(QWidget* parent, const QString& objectName, const QString& icon) {
    auto* button = ui::makeChild<QPushButton>(parent);
    button->setObjectName(objectName);
    button->setMinimumHeight(kLoginButtonSize.height());
    button->setMaximumWidth(kLoginButtonSize.width());
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (!icon.isEmpty()) {
        button->setIcon(QIcon(icon));
        button->setIconSize(QSize(24, 24));
    }
    return button;
}

// A row that gives the widget its maximum width where there is room and centres it; narrower
// where there is not.
QHBoxLayout* centred(QWidget* widget) {
    // The widget's stretch of 1000 against 1 on each side gives it nearly all the width until its
    // maximum is reached; the rest goes to the sides. In a row of 370 a button capped at 270
    // leaves about 50 left and right, in a row of 200 it fills almost the whole row. An alignment
    // flag would hold it at its size hint instead.
    auto row = std::make_unique<QHBoxLayout>();
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(widget, 1000);
    row->addStretch(1);
    return row.release();  // owned by the layout it goes into
}

// The agreement line with its two links, by the language code of the application's locale.
QString agreementHtml(const settings::AppLocalizations& texts) {
    // Only the exact name "zh" selects the Chinese line; any other locale gets the English one.
    const bool chinese = texts.localeName() == QLatin1String("zh");
    // Escaped for HTML because the address goes into an href attribute, where a bare & or quote
    // would be misread.
    const QString terms = productLinks().termsOfService().toString(QUrl::FullyEncoded).toHtmlEscaped();
    const QString privacy = productLinks().privacyPolicy().toString(QUrl::FullyEncoded).toHtmlEscaped();
    // Both addresses are filled in by one arg call on purpose. With two chained calls, an encoded
    // slash "%2F" in the first address would be seen as the marker %2 and be overwritten by the
    // second address.
    if (chinese)
        return QStringLiteral("登录即表示您同意<a href=\"%1\">用户协议</a>并确认已阅读<a href=\"%2\">隐私政策</a>").arg(terms, privacy);
    return QStringLiteral("By logging in, you agree to the <a href=\"%1\">Terms of Service</a> and acknowledge that you "
                          "have read our <a href=\"%2\">Privacy Policy</a>")
        .arg(terms, privacy);
}
} // namespace

LoginPage::LoginPage(const AccountPageServices& services, platform::UrlLauncher& urls, settings::SnackBarQueue* snackBars,
                     const settings::AppLocalizations& texts, QWidget* parent)
    : QWidget(parent), m_services(services), m_urls(urls), m_snackBars(snackBars), m_texts(texts) {
    setObjectName(QStringLiteral("loginPage"));
    // Comes before the buttons, whose icons are read from these resources.
    initAccountAssets();
    auto outer = std::make_unique<QVBoxLayout>();
    m_body = ui::makeChild<QStackedWidget>(this);
    outer->addWidget(m_body);
    setLayout(outer.release());

    m_success = ui::makePlainLabel(m_body, QStringLiteral("loginSuccess"));
    m_success->setAlignment(Qt::AlignCenter);
    m_body->addWidget(m_success);

    m_busyView = ui::makeChild<QWidget>(m_body);
    auto busyLayout = std::make_unique<QVBoxLayout>();
    busyLayout->addWidget(ui::makeChild<ui::BusyIndicator>(m_busyView, 32), 0, Qt::AlignCenter);
    m_busyView->setLayout(busyLayout.release());
    m_body->addWidget(m_busyView);

    m_choices = ui::makeChild<QWidget>(m_body);
    auto column = std::make_unique<QVBoxLayout>();
    column->setSpacing(0);
    column->addStretch(1);
    m_title = ui::makePlainLabel(m_choices, QStringLiteral("loginTitle"));
    m_title->setProperty("cardTitle", true);
    column->addWidget(m_title, 0, Qt::AlignHCenter);
    column->addSpacing(10);
    m_email = choiceButton(m_choices, QStringLiteral("loginByEmail"), QStringLiteral(":/account/icons/mail.svg"));
    column->addLayout(centred(m_email));
    // When elevated, the two provider buttons are not made at all and their pointers stay null, so
    // each later use has to test them.
    if (!m_services.runningAsAdministrator) {
        column->addSpacing(10);
        m_google = choiceButton(m_choices, QStringLiteral("loginByGoogle"), QStringLiteral(":/account/icons/google.svg"));
        column->addLayout(centred(m_google));
    }
    // Added in both cases: when elevated it joins the 5 below, which puts 15 between the e-mail
    // button and the agreement.
    column->addSpacing(10);
    if (!m_services.runningAsAdministrator) {
        m_microsoft = choiceButton(m_choices, QStringLiteral("loginByMicrosoft"), QStringLiteral(":/account/icons/microsoft.svg"));
        column->addLayout(centred(m_microsoft));
    }
    column->addSpacing(5);
    m_agreement = ui::makeChild<QLabel>(m_choices);
    m_agreement->setObjectName(QStringLiteral("loginAgreement"));
    m_agreement->setTextFormat(Qt::RichText);  // our own text and addresses only
    m_agreement->setAlignment(Qt::AlignCenter);
    m_agreement->setWordWrap(true);
    m_agreement->setMaximumWidth(kAgreementWidth);
    m_agreement->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The label does not open links by itself; a click only emits the address, which openLink then
    // handles.
    connect(m_agreement, &QLabel::linkActivated, this, [this](const QString& link) { openLink(m_urls, QUrl(link), *this); });
    column->addLayout(centred(m_agreement));
    column->addSpacing(5);
    column->addStretch(1);
    m_choices->setLayout(column.release());
    m_body->addWidget(m_choices);

    connect(m_email, &QPushButton::clicked, this, [this] { openEmailForm(); });
    if (m_google) connect(m_google, &QPushButton::clicked, this, [this] { startProvider(0); });
    if (m_microsoft) connect(m_microsoft, &QPushButton::clicked, this, [this] { startProvider(1); });

    // Fills in all the texts and makes the first choice of view. Until then the stack shows the
    // page added first, the success label.
    retranslate(texts);
    if (m_services.controller) {
        // Fires for a sign-in by any way, the e-mail form included, so neither way needs its own
        // step to the account entry.
        m_states = m_services.controller->states().subscribe([this](const account::AuthState& state) {
            render();
            if (!state.user) return;
            // The page may stand outside an AppRoot; then it stays on the success label.
            if (AppRoot* root = findAppRoot(this)) root->navigator().go(QStringLiteral("/setting/account"));
        });
    }
}

LoginPage::~LoginPage() = default;

// Also called by the constructor, so it must cope with missing provider buttons. The texts are
// kept for messages and for the e-mail form, which are made later.
void LoginPage::retranslate(const settings::AppLocalizations& texts) {
    m_texts = texts;
    m_success->setText(texts.text(QStringLiteral("登录成功"), QStringLiteral("Login Success")));
    m_title->setText(texts.text(QStringLiteral("登录"), QStringLiteral("Login")));
    m_email->setText(texts.text(QStringLiteral("邮箱"), QStringLiteral("Email")));
    if (m_google) m_google->setText(texts.text(QStringLiteral("谷歌"), QStringLiteral("Google")));
    if (m_microsoft) m_microsoft->setText(texts.text(QStringLiteral("微软"), QStringLiteral("Microsoft")));
    // The text has to be set before the height is worked out, since the number of wrapped lines
    // depends on it and differs between languages.
    m_agreement->setText(agreementHtml(texts));
    // A wrapped label in an aligned layout item gets no height for its width by itself.
    m_agreement->setMinimumHeight(m_agreement->heightForWidth(kAgreementWidth));
    render();
}

void LoginPage::render() {
    // A signed-in user outranks m_busy, so the success label shows even while the provider
    // coroutine has not finished. Without a controller nobody counts as signed in.
    const bool signedIn = m_services.controller && m_services.controller->state().user.has_value();
    m_body->setCurrentWidget(signedIn ? m_success : m_busy ? m_busyView : m_choices);
}

void LoginPage::startProvider(int provider) {
    // One provider sign-in at a time. The coroutine runs at once up to its first suspension, so
    // m_busy is already set when this method returns.
    if (m_busy || !m_services.auth) return;
    engine::detach(runProvider(provider), QStringLiteral("signInWithProvider"));
}

// Waits for the provider's sign-in, 0 being Google and any other number Microsoft, then reports a
// failure and brings the choices back. A success needs no message, as render and the subscription
// take care of it.
QCoro::Task<> LoginPage::runProvider(int provider) {
    // A weak reference, so the waiting coroutine does not keep m_life alive; it expires together
    // with the page.
    const std::weak_ptr<int> life = m_life;
    m_busy = true;
    render();
    std::optional<QString> error;
    QString unopened;
    try {
        co_await m_services.auth->signInWithProvider(provider == 0 ? account::AuthProvider::google
                                                                   : account::AuthProvider::microsoft);
    } catch (const engine::AppError& e) {
        // With this code the error's text is the address that could not be opened. It is kept
        // apart from error, so just one of the two messages below is shown.
        if (e.codeName() == QLatin1String(account::kNoBrowserCode)) unopened = e.text();
        else error = accountErrorText(e, m_texts);
    }
    // The page can be closed during the wait, and everything below uses its members.
    if (life.expired()) co_return;
    // As any link no program takes: the address is there to copy into a browser elsewhere.
    if (!unopened.isEmpty() && m_snackBars)
        m_snackBars->showCopyable(settings::cannotOpenLinkText(m_texts, unopened),
                                  {unopened, settings::SnackBarCopy::Kind::address});
    if (error && m_snackBars) m_snackBars->showSnackBar(*error, kAccountMessageTime);
    m_busy = false;
    render();
}

void LoginPage::openEmailForm() {
    // The form takes both by reference, so both must be there; otherwise the click does nothing.
    if (!m_services.auth || !m_services.clock) return;
    engine::detach(runEmailForm(), QStringLiteral("EmailCodeLoginForm"));
}

// A dialog at 600 or wider, else a page over the whole window; a tap outside closes neither.
QCoro::Task<> LoginPage::runEmailForm() {
    AppRoot* root = findAppRoot(this);
    if (!root) co_return;
    auto form = std::make_unique<EmailCodeLoginForm>(*m_services.auth, *m_services.clock, m_texts, m_snackBars);
    // The form is moved into the editor below, so it is watched through a QPointer from here on.
    QPointer<EmailCodeLoginForm> shown = form.get();
    ui::EditorOptions options;
    options.title = m_texts.text(QStringLiteral("登录"), QStringLiteral("Login"));
    options.maxDialogWidth = 420;
    // The form is also the connection's context: the connection ends with it, and the lambda does
    // not run on a deleted form.
    if (shown)
        connect(shown, &EmailCodeLoginForm::signedIn, shown, [shown] { ui::closeEditorOf(*shown, true); });
    QWidget& window = *root;
    auto editor = ui::showEditor(window, root->windowWidth(), root->editorPages(), std::move(form), std::move(options), m_texts);
    // Nothing of the page is used after this wait, so it may go while the editor is still open.
    co_await std::move(editor);
}

} // namespace shell
