/*
 * Keeps one checkable button per key and rewrites their check marks from the single stored
 * selected key after each change or click. Qt toggles a checkable button before it emits clicked,
 * so the click handler first restores the marks and then reports the key. The choice shows only
 * once the owner answers with setSelected.
 */
#include "WrappingChips.h"

#include "FlowLayout.h"

#include "MakeChild.h"

#include <QPushButton>

namespace nodes {

WrappingChips::WrappingChips(QWidget* parent) : QWidget(parent) { m_flow = ui::makeChild<ui::FlowLayout>(this, 8); }

void WrappingChips::setChip(const QString& key, const QString& text) {
    QPushButton* button = chip(key);
    if (!button) {
        button = ui::makeChild<QPushButton>(this);
        button->setObjectName(QStringLiteral("chip_") + key);
        button->setProperty("chip", true);
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        m_flow->addWidget(button);
        m_chips.emplace(key, button);
        m_order.append(key);
        connect(button, &QPushButton::clicked, this, [this, key] {
            applySelection();
            emit chipClicked(key);
        });
    }
    button->setText(text);
    // Marks a chip added after setSelected had already named its key.
    applySelection();
}

void WrappingChips::setSelected(const QString& key) {
    m_selected = key;
    applySelection();
}

QPushButton* WrappingChips::chip(const QString& key) const {
    const auto it = m_chips.find(key);
    return it == m_chips.end() ? nullptr : it->second;
}

void WrappingChips::applySelection() {
    for (const auto& [key, button] : m_chips) button->setChecked(key == m_selected);
}

} // namespace nodes
