/*
 * Puts a title bar with a back action in a row and passes its signal, title and texts through, so
 * that a page deals with this widget alone.
 */
#include "SettingsSection.h"

#include "MakeChild.h"
#include "PageTitleBar.h"

#include <QHBoxLayout>

namespace shell {

SettingsSection::SettingsSection(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("settingsSection"));
    auto row = std::make_unique<QHBoxLayout>();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_bar = ui::makeChild<ui::PageTitleBar>(this, true);
    connect(m_bar, &ui::PageTitleBar::backRequested, this, &SettingsSection::backRequested);
    // The stretch gives the bar the spare width, which keeps added actions at the right edge.
    row->addWidget(m_bar, 1);
    m_row = row.get();
    setLayout(row.release());
}

void SettingsSection::setTitle(const QString& title) { m_bar->setTitle(title); }

// Adding to the installed layout makes the action a child of this widget.
void SettingsSection::addAction(QWidget* action) { m_row->addWidget(action); }

void SettingsSection::retranslate(const settings::AppLocalizations& texts) { m_bar->retranslate(texts); }

} // namespace shell
