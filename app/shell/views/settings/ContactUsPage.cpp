#include "ContactUsPage.h"

#include "NearestNavigator.h"
#include "Card.h"
#include "Clipboard.h"
#include "LanguageController.h"
#include "MakeChild.h"
#include "ProductLinks.h"
#include "SettingItem.h"
#include "SettingsIcons.h"
#include "SnackBarQueue.h"
#include "UrlLauncher.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include <chrono>

namespace shell {

namespace {
QToolButton* makeLinkButton(QWidget* parent, const QString& objectName, int iconSize) {
    auto* button = ui::makeChild<QToolButton>(parent);
    button->setObjectName(objectName);
    button->setStyleSheet(
        QStringLiteral("QToolButton { border: 1px solid palette(mid); border-radius: 8px; padding: 4px 10px; }"));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIconSize(QSize(iconSize, iconSize));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}
} // namespace

ContactUsPage::ContactUsPage(bool showAppBar, const SettingsPageServices& services,
                             const settings::AppLocalizations& texts, QWidget* parent)
    : SettingsPage(showAppBar, parent), m_services(services) {
    setObjectName(QStringLiteral("contactUs"));
    m_intro = ui::makePlainLabel(this, QStringLiteral("contactIntro"));
    content()->addWidget(m_intro);

    auto mailRow = std::make_unique<QHBoxLayout>();
    mailRow->setSpacing(8);
    QLabel* address = ui::makePlainLabel(this, QStringLiteral("supportEmail"));
    address->setWordWrap(false);
    address->setText(productLinks().supportEmail);
    address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    address->setStyleSheet(QStringLiteral("QLabel { border: 1px solid palette(mid); border-radius: 8px; padding: 5px 12px; }"));
    mailRow->addWidget(address);
    m_copy = ui::makeChild<QToolButton>(this);
    m_copy->setObjectName(QStringLiteral("copyEmail"));
    m_copy->setProperty("flat", true);
    m_copy->setIconSize(QSize(18, 18));
    m_copy->setCursor(Qt::PointingHandCursor);
    connect(m_copy, &QToolButton::clicked, this, &ContactUsPage::copyAddress);
    mailRow->addWidget(m_copy);
    mailRow->addStretch(1);
    content()->addLayout(mailRow.release());

    auto links = std::make_unique<QHBoxLayout>();
    links->setSpacing(10);
    m_x = makeLinkButton(this, QStringLiteral("xLink"), 16);
    m_x->setText(QStringLiteral(" X"));
    connect(m_x, &QToolButton::clicked, this, [this] { openLink(m_services.urls, productLinks().socialProfile, *this); });
    links->addWidget(m_x);
    m_telegram = makeLinkButton(this, QStringLiteral("telegramLink"), 20);
    connect(m_telegram, &QToolButton::clicked, this, [this] { openLink(m_services.urls, productLinks().chatGroup, *this); });
    links->addWidget(m_telegram);
    links->addStretch(1);
    content()->addLayout(links.release());

    m_questions = ui::makePlainLabel(this, QStringLiteral("contactQuestions"));
    content()->addWidget(m_questions);
    m_welcome = ui::makePlainLabel(this, QStringLiteral("contactWelcome"));
    content()->addWidget(m_welcome);
    content()->addStretch(1);
    paintIcons();
    retranslate(texts);
}

QString ContactUsPage::titleOf(const settings::AppLocalizations& texts) const {
    return settingItemTitle(SettingItem::contactUs, texts);
}

void ContactUsPage::retranslateContent(const settings::AppLocalizations& texts) {
    m_intro->setText(texts.text(QStringLiteral("您可以通过以下方式联系我们。"),
                                QStringLiteral("You can contact us through the following ways. Thank you!")));
    m_copy->setToolTip(texts.text(QStringLiteral("复制"), QStringLiteral("Copy")));
    m_telegram->setText(texts.text(QStringLiteral("电报"), QStringLiteral("Telegram")));
    m_questions->setText(texts.text(QStringLiteral("如果您在使用Ombrix的过程中有任何问题，请随时联系我们。"),
                                    QStringLiteral("If you have any questions during the use of Ombrix, please contact us.")));
    m_welcome->setText(texts.text(QStringLiteral("欢迎向我们反馈bug和建议，谢谢!"),
                                  QStringLiteral("Bug reports and suggestions are welcome, thank you very much!")));
}

void ContactUsPage::copyAddress() {
    m_services.clipboard.setText(productLinks().supportEmail);
    if (!m_services.snackBars) return;
    const settings::AppLocalizations texts = m_services.language.localizations();
    m_services.snackBars->showSnackBar(texts.text(QStringLiteral("已复制到剪贴板"), QStringLiteral("Copied to clipboard")),
                                       std::chrono::seconds(2));
}

// The logos take the theme's ink: a white X on a dark look, a black one on a light look.
void ContactUsPage::changeEvent(QEvent* event) {
    SettingsPage::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) paintIcons();
}

void ContactUsPage::paintIcons() {
    const QColor ink = palette().color(QPalette::WindowText);
    m_copy->setIcon(settingsIcon(QStringLiteral("copy"), ink, 18));
    m_x->setIcon(settingsIcon(QStringLiteral("x_logo"), ink, 16));
    m_telegram->setIcon(settingsIcon(QStringLiteral("telegram"), QColor(0x27, 0xa6, 0xe5), 20));
}

} // namespace shell
