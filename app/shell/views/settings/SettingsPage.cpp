/*
 * Builds the frame that settings pages share: an optional title bar above a scroll area, whose
 * column derived pages fill through content(). The constructor sets no texts, since titleOf and
 * retranslateContent are pure virtual here and need the derived part to exist.
 */
#include "SettingsPage.h"

#include "MakeChild.h"
#include "SettingsSection.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace shell {

SettingsPage::SettingsPage(bool showAppBar, QWidget* parent) : ui::Page(parent) {
    // A page of its own covers what lies under it.
    setAutoFillBackground(showAppBar);
    auto column = std::make_unique<QVBoxLayout>();
    if (showAppBar) column->setContentsMargins(24, 20, 24, 20);
    else column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    if (showAppBar) {
        m_section = ui::makeChild<SettingsSection>(this);
        connect(m_section, &SettingsSection::backRequested, this, &Page::backRequested);
        column->addWidget(m_section);
    }
    auto* scroll = ui::makeChild<QScrollArea>(this);
    scroll->setObjectName(QStringLiteral("settingsScroll"));
    // Fits the body to the viewport's width; at a width of its own, the part beyond the edge could
    // not be scrolled to.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content wraps to the page's width and scrolls only down.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = ui::makeChild<QWidget>(scroll);
    body->setObjectName(QStringLiteral("settingsContent"));
    auto contentColumn = std::make_unique<QVBoxLayout>();
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(10);
    // Taken before release() gives the layout to the body, which then owns it, so the pointer
    // holds as long as the body lives.
    m_content = contentColumn.get();
    body->setLayout(contentColumn.release());
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    setLayout(column.release());
}

void SettingsPage::retranslate(const settings::AppLocalizations& texts) {
    if (m_section) {
        m_section->setTitle(titleOf(texts));
        m_section->retranslate(texts);
    }
    retranslateContent(texts);
}

} // namespace shell
