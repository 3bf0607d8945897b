/*
 * Offers the theme modes in a combo box, stores the picked one and has the app root apply it. Each
 * item carries its mode as a number in its data, and selection, texts and stored value are worked
 * out from that, so the order of kModes decides only the order on screen.
 */
#include "ThemeSettingPage.h"

#include "AppRoot.h"
#include "Card.h"
#include "MakeChild.h"
#include "NearestNavigator.h"
#include "SettingsStore.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

#include <array>

namespace shell {

namespace {
constexpr std::array<settings::ThemeMode, 3> kModes{settings::ThemeMode::light, settings::ThemeMode::dark,
                                                    settings::ThemeMode::system};

QString modeText(settings::ThemeMode mode, const settings::AppLocalizations& texts) {
    switch (mode) {
    case settings::ThemeMode::light: return texts.text(QStringLiteral("亮色"), QStringLiteral("Light"));
    case settings::ThemeMode::dark: return texts.text(QStringLiteral("暗色"), QStringLiteral("Dark"));
    case settings::ThemeMode::system: return texts.text(QStringLiteral("系统"), QStringLiteral("System"));
    }
    return {};
}
} // namespace

ThemeSettingPage::ThemeSettingPage(settings::SettingsStore& settings, const settings::AppLocalizations& texts,
                                   QWidget* parent)
    : QWidget(parent), m_settings(settings) {
    setObjectName(QStringLiteral("themeSetting"));
    auto row = std::make_unique<QHBoxLayout>();
    row->setContentsMargins(12, 4, 12, 4);
    m_label = ui::makePlainLabel(this, QStringLiteral("themeLabel"));
    row->addWidget(m_label, 1);
    m_menu = ui::makeChild<QComboBox>(this);
    m_menu->setObjectName(QStringLiteral("themeMenu"));
    m_menu->setMinimumWidth(140);
    for (const settings::ThemeMode mode : kModes) m_menu->addItem(modeText(mode, texts), static_cast<int>(mode));
    // A stored mode that the menu lacks makes findData return -1, which leaves nothing selected.
    m_menu->setCurrentIndex(m_menu->findData(static_cast<int>(settings.themeMode())));
    // Unlike currentIndexChanged, activated is raised only by the user's choice, so setting the
    // index in code does not write the setting back.
    connect(m_menu, &QComboBox::activated, this, &ThemeSettingPage::choose);
    row->addWidget(m_menu);
    setLayout(row.release());
    // Gives the label its first text, so it has to follow the creation of both widgets.
    retranslate(texts);
}

void ThemeSettingPage::retranslate(const settings::AppLocalizations& texts) {
    m_label->setText(texts.text(QStringLiteral("主题"), QStringLiteral("Theme")));
    for (int i = 0; i < m_menu->count(); ++i)
        m_menu->setItemText(i, modeText(static_cast<settings::ThemeMode>(m_menu->itemData(i).toInt()), texts));
}

void ThemeSettingPage::choose(int index) {
    // A negative index has no data; it would read as 0 and become whichever mode has that number,
    // so system is taken instead.
    const settings::ThemeMode mode =
        index < 0 ? settings::ThemeMode::system : static_cast<settings::ThemeMode>(m_menu->itemData(index).toInt());
    // Stored first and without regard to the root, so the choice is kept even when no root is
    // found to apply it.
    m_settings.setThemeMode(mode);
    if (AppRoot* root = findAppRoot(this)) root->applyThemeMode(mode);
}

} // namespace shell
