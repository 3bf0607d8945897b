#include "ChoiceChips.h"

#include "FlowLayout.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>

namespace ui {

ChoiceChips::ChoiceChips(ChipRows rows, QWidget* parent) : QWidget(parent) {
    if (rows == ChipRows::wrap) {
        m_layout = std::make_unique<FlowLayout>(8, this).release();  // owned by this widget
    } else {
        auto row = std::make_unique<QHBoxLayout>(this);
        row->setSpacing(8);
        row->addStretch(1);
        m_layout = row.release();  // owned by this widget
    }
    m_layout->setContentsMargins(0, 0, 0, 0);
}

void ChoiceChips::place(int index, QPushButton* button) {
    if (auto* row = qobject_cast<QHBoxLayout*>(m_layout)) row->insertWidget(index, button);
    else static_cast<FlowLayout*>(m_layout)->insertWidget(index, button);
}

void ChoiceChips::setChip(const QString& key, const QString& text, const QString& toolTip) {
    QPushButton* button = chip(key);
    if (!button) {
        auto owned = std::make_unique<QPushButton>(this);
        button = owned.release();  // parent-owned
        button->setObjectName(QStringLiteral("chip_") + key);
        button->setProperty("chip", true);
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        place(static_cast<int>(m_order.size()), button);
        m_chips.emplace(key, button);
        m_order.append(key);
        button->installEventFilter(this);
        connect(button, &QPushButton::clicked, this, [this, key] {
            applySelection();
            emit chipClicked(key);
        });
    }
    // QPushButton never renders rich text, but it reads "&" as a shortcut marker: doubled, an
    // outside name such as "R&D" shows as written and takes no Alt shortcut.
    button->setText(QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")));
    button->setToolTip(toolTip.isEmpty() ? QString() : toolTip);
    applySelection();
}

void ChoiceChips::removeChipsExcept(const QStringList& keys) {
    for (auto it = m_chips.begin(); it != m_chips.end();) {
        if (keys.contains(it->first)) {
            ++it;
            continue;
        }
        m_order.removeAll(it->first);
        it->second->deleteLater();
        it->second->hide();
        it = m_chips.erase(it);
    }
    // The chips stand in the order given, so a chip made later (a new group) takes its place in
    // the list as it will after a restart, not the end of the row.
    QStringList order;
    for (const QString& key : keys)
        if (m_chips.count(key)) order.append(key);
    if (order == m_order) return;
    m_order = order;
    for (qsizetype i = 0; i < m_order.size(); ++i) {
        QPushButton* button = m_chips.at(m_order[i]);
        m_layout->removeWidget(button);
        place(static_cast<int>(i), button);
    }
}

void ChoiceChips::setSelected(const QString& key) {
    m_selected = key;
    applySelection();
}

void ChoiceChips::setChipEnabled(const QString& key, bool enabled) {
    if (QPushButton* button = chip(key)) button->setEnabled(enabled);
}

QPushButton* ChoiceChips::chip(const QString& key) const {
    const auto it = m_chips.find(key);
    return it == m_chips.end() ? nullptr : it->second;
}

QStringList ChoiceChips::keys() const { return m_order; }

bool ChoiceChips::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool back = key == Qt::Key_Left || key == Qt::Key_Up;
    if (!back && key != Qt::Key_Right && key != Qt::Key_Down) return false;
    QList<QPushButton*> shown;
    for (const QString& k : m_order)
        if (QPushButton* chip = m_chips.at(k); chip->isVisible() && chip->isEnabled()) shown.append(chip);
    const qsizetype at = shown.indexOf(static_cast<QPushButton*>(watched));
    if (at < 0 || shown.size() < 2) return false;
    shown.at((at + (back ? shown.size() - 1 : 1)) % shown.size())->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    return true;
}

void ChoiceChips::applySelection() {
    for (const auto& [key, button] : m_chips) button->setChecked(key == m_selected);
}

} // namespace ui
