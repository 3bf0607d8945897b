#include "NavigationEntries.h"

#include "Assets.h"
#include "HomeLayout.h"
#include "MakeChild.h"

#include <QBoxLayout>
#include <QEvent>
#include <QToolButton>

namespace shell {

NavigationEntries::NavigationEntries(Direction direction, bool showAllLabels, const settings::AppLocalizations& texts,
                                     QWidget* parent)
    : QWidget(parent), m_showAllLabels(showAllLabels), m_texts(texts) {
    auto layout = std::make_unique<QBoxLayout>(direction == Direction::column ? QBoxLayout::TopToBottom
                                                                               : QBoxLayout::LeftToRight);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(direction == Direction::column ? 6 : 0);
    for (int i = 0; i < kBranchCount; ++i) {
        auto* button = ui::makeChild<QToolButton>(this);
        button->setObjectName(QStringLiteral("nav_%1").arg(i));
        button->setProperty("nav", true);
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setIconSize(QSize(24, 24));
        button->setMinimumWidth(direction == Direction::column ? 72 : 0);
        button->setSizePolicy(direction == Direction::column ? QSizePolicy::Preferred : QSizePolicy::Expanding,
                              QSizePolicy::Preferred);
        connect(button, &QToolButton::clicked, this, [this, i] {
            refresh();  // the mark follows the shell's branch, not the click
            emit destinationTapped(i);
        });
        layout->addWidget(button, 0, direction == Direction::column ? Qt::AlignHCenter : Qt::Alignment());
        m_entries.push_back(button);
    }
    if (direction == Direction::column) layout->addStretch(1);
    setLayout(layout.release());
    refresh();
}

void NavigationEntries::setCurrent(int branch) {
    m_current = branch;
    refresh();
}

void NavigationEntries::retranslate(const settings::AppLocalizations& texts) {
    m_texts = texts;
    refresh();
}

void NavigationEntries::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) refresh();
    QWidget::changeEvent(event);
}

void NavigationEntries::refresh() {
    const QColor ink = palette().color(QPalette::WindowText);
    const QColor selectedInk = palette().color(QPalette::Highlight);
    for (int i = 0; i < kBranchCount; ++i) {
        const HomeDestination& destination = homeDestination(i);
        QToolButton* button = m_entries[static_cast<std::size_t>(i)];
        const bool selected = i == m_current;
        const QString label = m_texts.text(destination.labelZh, destination.labelEn);
        button->setChecked(selected);
        button->setIcon(selected ? ui::assetIcon(destination.selectedIcon, selectedInk) : ui::assetIcon(destination.icon, ink));
        const bool labelShown = m_showAllLabels || selected;
        button->setText(label);
        button->setToolTip(label);
        button->setToolButtonStyle(labelShown ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
    }
}

} // namespace shell
