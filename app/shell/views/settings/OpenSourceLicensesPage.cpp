/*
 * Builds the open-source notice: an introduction, a link to the source code, a tile per built-in
 * package, then a divider and a tile per core component. Package licences are loaded with the
 * table when the page is built, while a component's licence is read from the licence root at each
 * click. Both end in showLicense, and a failed read ends in showLicenseFailure.
 */
#include "OpenSourceLicensesPage.h"

#include "NearestNavigator.h"
#include "AppError.h"
#include "Card.h"
#include "CoreComponents.h"
#include "LabeledDivider.h"
#include "MakeChild.h"
#include "ProductLinks.h"
#include "SettingItem.h"
#include "SettingTile.h"
#include "ShowLicense.h"
#include "UrlLauncher.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace shell {

OpenSourceLicensesPage::OpenSourceLicensesPage(bool showAppBar, const SettingsPageServices& services,
                                               const settings::AppLocalizations& texts, QWidget* parent)
    : SettingsPage(showAppBar, parent), m_services(services) {
    setObjectName(QStringLiteral("openSourceNotice"));
    m_intro = ui::makePlainLabel(this, QStringLiteral("openSourceIntro"));
    content()->addWidget(m_intro);
    m_source = ui::makeChild<QPushButton>(this);
    m_source->setObjectName(QStringLiteral("sourceCodeButton"));
    m_source->setCursor(Qt::PointingHandCursor);
    connect(m_source, &QPushButton::clicked, this, [this] { openLink(m_services.urls, productLinks().sourceRepository, *this); });
    content()->addWidget(m_source, 0, Qt::AlignLeft);

    QList<ApplicationPackage> packages;
    try {
        packages = applicationPackages();
    } catch (const engine::AppError& e) {
        // The list stays empty after a failure, so the page still opens with its source link and
        // component tiles.
        showLicenseFailure(services.snackBars, services.language.localizations(), e.text());
    }
    for (const ApplicationPackage& package : packages) {
        SettingTile* tile = addTile(package.name);
        // Name and text are copied into the handler, since the package list is local to this
        // constructor and gone by the time of a click.
        connect(tile, &SettingTile::clicked, this,
                [this, name = package.name, text = package.licence] { showLicense(*this, name, text); });
        m_packageTiles.push_back(tile);
    }
    // Made without a text; retranslateContent fills it in the current language.
    m_core = ui::makeChild<ui::LabeledDivider>(this, QString());
    content()->addWidget(m_core);
    for (const CoreComponent& component : coreComponents()) {
        SettingTile* tile = addTile(component.name);
        // Holds its own copy of the row, and the file is not touched until the click.
        connect(tile, &SettingTile::clicked, this,
                [this, component] { openComponent(component.name, component.licenceAsset); });
        m_componentTiles.push_back(tile);
    }
    content()->addStretch(1);
    retranslate(texts);
}

// Appends at the end of the column, so the order of calls is the order on the page. The title is a
// project name and is not translated, which is why retranslateContent leaves the tiles alone.
SettingTile* OpenSourceLicensesPage::addTile(const QString& name) {
    auto* tile = ui::makeChild<SettingTile>(this, QString());
    tile->setObjectName(QStringLiteral("licenseTile"));
    tile->setTitle(name);
    content()->addWidget(tile);
    return tile;
}

void OpenSourceLicensesPage::openComponent(const QString& name, const QString& asset) {
    QString text;
    try {
        text = readLicenceAsset(m_services.licenceRoot, asset);
    } catch (const engine::AppError& e) {
        showLicenseFailure(m_services.snackBars, m_services.language.localizations(), e.text());
        // Leaves before showLicense, so that a failed read gives a message and not an empty
        // licence.
        return;
    }
    showLicense(*this, name, text);
}

QString OpenSourceLicensesPage::titleOf(const settings::AppLocalizations& texts) const {
    return settingItemTitle(SettingItem::openSourceSoftwareNotice, texts);
}

void OpenSourceLicensesPage::retranslateContent(const settings::AppLocalizations& texts) {
    m_intro->setText(texts.text(
        QStringLiteral("因用到了使用MPL2.0协议的开源项目,本软件部分代码需要公开,请点击下方按钮查看。"),
        QStringLiteral("Due to use of open source projects under the MPL-2.0 license, part of the source code of this "
                       "software needs to be disclosed, please click the button below to view.")));
    m_source->setText(texts.text(QStringLiteral("源码链接"), QStringLiteral("URL to source code")));
    m_core->setText(texts.text(QStringLiteral("内核"), QStringLiteral("Core")));
}

} // namespace shell
