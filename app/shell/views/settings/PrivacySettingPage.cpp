/*
 * Builds the privacy page: an introduction, a button that opens the privacy policy and a switch
 * for sharing diagnostic logs. The constructor creates the widgets without text and sets the
 * switch from the stored setting. Their texts come last, from retranslateContent, which also
 * serves a later language change. A tap on the switch goes to switchTo, which moves the switch and
 * hands the new value to m_shareLog as a detached task.
 */
#include "PrivacySettingPage.h"

#include "NearestNavigator.h"
#include "Card.h"
#include "Detach.h"
#include "MakeChild.h"
#include "ProductLinks.h"
#include "SettingItem.h"
#include "SettingsStore.h"
#include "ToggleSwitch.h"
#include "UrlLauncher.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace shell {

PrivacySettingPage::PrivacySettingPage(bool showAppBar, const SettingsPageServices& services,
                                       const settings::AppLocalizations& texts, QWidget* parent)
    : SettingsPage(showAppBar, parent),
      m_services(services),
      m_shareLog({services.settings, services.language, services.logSharing, services.snackBars, services.reportError}) {
    setObjectName(QStringLiteral("privacySettings"));
    m_intro = ui::makePlainLabel(this, QStringLiteral("privacyIntro"));
    content()->addWidget(m_intro);
    m_policy = ui::makeChild<QPushButton>(this);
    m_policy->setObjectName(QStringLiteral("privacyPolicyButton"));
    m_policy->setFixedHeight(40);
    m_policy->setCursor(Qt::PointingHandCursor);
    connect(m_policy, &QPushButton::clicked, this, [this] { openLink(m_services.urls, productLinks().privacyPolicy(), *this); });
    content()->addWidget(m_policy);

    auto row = std::make_unique<QHBoxLayout>();
    auto labels = std::make_unique<QVBoxLayout>();
    labels->setSpacing(2);
    m_switchTitle = ui::makePlainLabel(this, QStringLiteral("shareLogTitle"));
    m_switchNote = ui::makePlainLabel(this, QStringLiteral("shareLogNote"));
    m_switchNote->setProperty("hint", true);
    labels->addWidget(m_switchTitle);
    labels->addWidget(m_switchNote);
    // release() gives up the pointer because the parent layout owns the nested one from here on.
    // The stretch of 1 gives the labels the spare width and keeps the switch at the far edge.
    row->addLayout(labels.release(), 1);
    m_switch = ui::makeChild<ui::ToggleSwitch>(this);
    m_switch->setObjectName(QStringLiteral("shareLogSwitch"));
    // The stored value is set before the signal is connected, so building the page cannot reach
    // switchTo.
    m_switch->setOn(services.settings.shareLog());
    connect(m_switch, &ui::ToggleSwitch::toggledByUser, this, &PrivacySettingPage::switchTo);
    row->addWidget(m_switch);
    content()->addSpacing(8);
    content()->addLayout(row.release());
    content()->addStretch(1);
    // Must stay last: retranslateContent writes to the labels and the button without null checks,
    // and those pointers hold nothing usable until they are created above.
    retranslate(texts);
}

QString PrivacySettingPage::titleOf(const settings::AppLocalizations& texts) const {
    return settingItemTitle(SettingItem::privacyPolicy, texts);
}

void PrivacySettingPage::retranslateContent(const settings::AppLocalizations& texts) {
    m_intro->setText(texts.text(
        QStringLiteral("Ombrix只在下方按钮开启的情况下收集诊断日志，这些日志不包含您的个人数据。详细的隐私政策请点击下方按钮查看。"),
        QStringLiteral("Ombrix only collects diagnostic logs if the switch button below is on. These logs do not contain "
                       "personal data. Please click the button below to view the detailed privacy policy.")));
    m_policy->setText(titleOf(texts));
    m_switchTitle->setText(texts.text(QStringLiteral("分享诊断日志给开发者"), QStringLiteral("Share diagnostic logs with developers")));
    m_switchNote->setText(texts.text(QStringLiteral("诊断日志不与您建立关联，也不包含个人数据"),
                                     QStringLiteral("Diagnostic logs do not link to you and do not contain personal data")));
}

void PrivacySettingPage::switchTo(bool on) {
    // The switch shows the new state at once. The task started below is not awaited, so this
    // method returns before its outcome is known.
    m_switch->setOn(on);
    engine::detach(m_shareLog.switchTo(on), QStringLiteral("shareLog"));
}

} // namespace shell
