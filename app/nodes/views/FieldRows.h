#pragma once

#include "AppLocalizations.h"

#include <QString>
#include <QStringList>

#include <functional>

class QBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class QWidget;

namespace ui {
class ToggleSwitch;
}

namespace nodes {

class FieldMessages;

struct TextOptions {
    QString hint;
    QString suffix;   // a unit after the field ("s", "MB")
    bool isNumeric = false;
    bool isSecret = false;  // masked, with an eye that shows it
};

// A field for a number, with an optional unit.
TextOptions numericField(const QString& suffix = {});
// A field for a password or a key.
TextOptions secretField();

// Builds one part of the node form into a column: each field with its label above it and its
// message line under it. Every control is named by its field key ("vmess.uuid", "stream.tls.sha256")
// and its message line by the key and "#message". A control writes into the model as it changes;
// what reshapes the form asks for a rebuild, which makes every row again from the model.
class FieldRows final {
public:
    FieldRows(QWidget& owner, QBoxLayout& column, FieldMessages& messages, const settings::AppLocalizations& texts,
              std::function<void()> rebuild, QString prefix = {});

    // The rows of a nested part: its keys start with `key` and ".".
    FieldRows part(const QString& key) const;
    // Fields side by side.
    FieldRows sideBySide() const;
    // A bordered box under a title.
    FieldRows box(const QString& key, const QString& title) const;

    const settings::AppLocalizations& texts() const { return m_texts; }
    QString keyOf(const QString& key) const;
    void rebuild() const { m_rebuild(); }

    QLineEdit* text(const QString& key, const QString& label, const QString& value,
                    std::function<void(const QString&)> write, const TextOptions& options = {}) const;
    QPlainTextEdit* multiLine(const QString& key, const QString& label, const QString& value,
                              std::function<void(const QString&)> write, const QString& hint = {}) const;
    // `current` -1 shows no entry. Items may be outside texts: a combo box shows them as written, an
    // empty item as "None".
    QComboBox* choice(const QString& key, const QString& label, const QStringList& items, qsizetype current,
                      std::function<void(qsizetype)> choose) const;
    ui::ToggleSwitch* toggle(const QString& key, const QString& label, bool on, std::function<void(bool)> write) const;
    // A title line with an add button on its right; null `add` shows none.
    QToolButton* title(const QString& key, const QString& text, std::function<void()> add = {}) const;
    QLabel* note(const QString& key, const QString& text) const;
    // A line under a title that starts a section ("Stream").
    void divider(const QString& title) const;
    QToolButton* button(const QString& key, const QString& text, std::function<void()> click) const;
    QToolButton* removeButton(const QString& key, std::function<void()> click) const;

private:
    QBoxLayout& fieldColumn(const QString& label) const;
    void addMessageLine(QBoxLayout& column, const QString& key, QWidget& input) const;

    QWidget& m_owner;
    QBoxLayout& m_column;
    FieldMessages& m_messages;
    const settings::AppLocalizations& m_texts;
    std::function<void()> m_rebuild;
    QString m_prefix;
};

} // namespace nodes
