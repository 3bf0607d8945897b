#pragma once

#include "AppLocalizations.h"
#include "EntryChip.h"

#include <QWidget>

#include <functional>

class QLineEdit;
class QToolButton;

namespace routing {

class EntryChipList;

// A titled list of the set editors: the entries as chips, deletable or not, and under them
// either a text field with its add button or an add button with a menu of choices.
class NameListField final : public QWidget {
    Q_OBJECT
public:
    enum class Adder { none, textField, menu };
    NameListField(const QString& title, Adder adder, const QString& fieldLabel,
                  const settings::AppLocalizations& texts, QWidget* parent = nullptr);

    void setChips(QList<EntryChip> chips);
    EntryChipList* chips() const { return m_chips; }
    QLineEdit* field() const { return m_field; }
    QToolButton* addButton() const { return m_add; }
    // Called for the menu's items when the add button opens it: (label, stored name) pairs.
    void setMenuItems(std::function<QList<std::pair<QString, QString>>()> items) { m_items = std::move(items); }

signals:
    void deleteRequested(int row);
    void addClicked();              // the text field's add button
    void chosen(const QString& name);  // a menu item

private:
    void openMenu();

    EntryChipList* m_chips;
    QLineEdit* m_field = nullptr;
    QToolButton* m_add = nullptr;
    std::function<QList<std::pair<QString, QString>>()> m_items;
};

} // namespace routing
