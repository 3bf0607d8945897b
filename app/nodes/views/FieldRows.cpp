/*
 * Builds form rows into a layout that belongs to someone else. Each row method makes its controls
 * under the owner widget, names them from the prefix and key, fills them from the given value, and
 * only then connects the callback that writes changes back. Text, multi-line and choice rows also
 * register a message line with FieldMessages, under the same full key. Nested parts, side-by-side
 * rows and boxes are further FieldRows that share the messages, texts and rebuild callback and
 * differ in prefix, column or owner.
 */
#include "FieldRows.h"

#include "FieldMessages.h"
#include "NodeViewIcons.h"

#include "Card.h"
#include "MakeChild.h"
#include "SecretField.h"
#include "ToggleSwitch.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace nodes {
namespace {

constexpr int kMultiLineHeight = 72;

// Messages stand out from the labels in both looks.
constexpr const char* kMessageStyle = "color: #d83b3b; font-size: 12px;";

// The reference is taken before release empties the pointer, and stays good as long as the parent
// layout keeps the new one.
template <typename Layout>
Layout& addLayout(QBoxLayout& parent, int stretch = 0) {
    auto layout = std::make_unique<Layout>();
    layout->setContentsMargins(0, 0, 0, 0);
    Layout& added = *layout;
    parent.addLayout(layout.release(), stretch);  // owned by the parent layout
    return added;
}

} // namespace

// The suffix is only shown beside the field; it is not part of the text passed to the write
// callback.
TextOptions numericField(const QString& suffix) {
    TextOptions options;
    options.suffix = suffix;
    options.isNumeric = true;
    return options;
}

TextOptions secretField() {
    TextOptions options;
    options.isSecret = true;
    return options;
}

// The owner, column, messages and texts are held by reference and must outlive this object; the
// callback and prefix are its own copies.
FieldRows::FieldRows(QWidget& owner, QBoxLayout& column, FieldMessages& messages, const settings::AppLocalizations& texts,
                     std::function<void()> rebuild, QString prefix)
    : m_owner(owner), m_column(column), m_messages(messages), m_texts(texts), m_rebuild(std::move(rebuild)),
      m_prefix(std::move(prefix)) {}

// Adds no widget or layout, only a longer prefix: under "stream.", part "tls" gives "stream.tls.",
// so its field "sha256" is named "stream.tls.sha256".
FieldRows FieldRows::part(const QString& key) const {
    return FieldRows(m_owner, m_column, m_messages, m_texts, m_rebuild, keyOf(key) + QLatin1Char('.'));
}

// The prefix stays the same, so putting fields next to each other does not change their keys.
FieldRows FieldRows::sideBySide() const {
    auto& row = addLayout<QHBoxLayout>(m_column);
    row.setSpacing(12);
    return FieldRows(m_owner, row, m_messages, m_texts, m_rebuild, m_prefix);
}

// Rows inside the box are children of the frame, not of the outer owner, so hiding or deleting the
// frame takes them along. The frame is named by the key itself, while its fields get the key and a
// dot.
FieldRows FieldRows::box(const QString& key, const QString& title) const {
    auto* frame = ui::makeChild<QFrame>(&m_owner);
    frame->setObjectName(keyOf(key));
    frame->setProperty("card", true);
    auto layout = std::make_unique<QVBoxLayout>();
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(8);
    QVBoxLayout& inner = *layout;
    frame->setLayout(layout.release());
    auto* heading = ui::makePlainLabel(frame);
    heading->setProperty("cardTitle", true);
    heading->setText(title);
    inner.addWidget(heading);
    m_column.addWidget(frame);
    return FieldRows(*frame, inner, m_messages, m_texts, m_rebuild, keyOf(key) + QLatin1Char('.'));
}

QString FieldRows::keyOf(const QString& key) const { return m_prefix + key; }

// The stretch of 1 makes fields in a side-by-side row share its width equally. An empty label adds
// no widget, so the field moves up to the top of its column.
QBoxLayout& FieldRows::fieldColumn(const QString& label) const {
    auto& column = addLayout<QVBoxLayout>(m_column, 1);
    column.setSpacing(4);
    if (!label.isEmpty()) {
        auto* text = ui::makePlainLabel(&m_owner);
        text->setText(label);
        column.addWidget(text);
    }
    return column;
}

// The line starts hidden and takes no room until FieldMessages::show finds a message. It is
// registered under the full key, so validation has to report errors by that same key, prefix
// included.
void FieldRows::addMessageLine(QBoxLayout& column, const QString& key, QWidget& input) const {
    auto* line = ui::makePlainLabel(&m_owner, keyOf(key) + QStringLiteral("#message"));
    line->setStyleSheet(QString::fromLatin1(kMessageStyle));
    line->hide();
    column.addWidget(line);
    m_messages.add(keyOf(key), *line, input);
}

// textChanged also fires when code sets the text, so calling setText on the returned field writes
// to the model just as typing does.
QLineEdit* FieldRows::text(const QString& key, const QString& label, const QString& value,
                           std::function<void(const QString&)> write, const TextOptions& options) const {
    QBoxLayout& column = fieldColumn(label);
    auto* edit = ui::makeChild<QLineEdit>(&m_owner);
    edit->setObjectName(keyOf(key));
    edit->setText(value);
    edit->setPlaceholderText(options.hint);
    // Only a hint for input methods such as on-screen keyboards: other characters can still be
    // typed and reach the write callback.
    if (options.isNumeric) edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    if (options.isSecret) ui::makeSecretField(*edit, m_texts);
    // Connected once filled, so building the row writes nothing.
    QObject::connect(edit, &QLineEdit::textChanged, edit, [write = std::move(write)](const QString& text) { write(text); });
    if (options.suffix.isEmpty()) {
        column.addWidget(edit);
    } else {
        // The unit shares a line with the field, while the message line goes into the column below
        // and so spans both.
        auto& line = addLayout<QHBoxLayout>(column);
        line.addWidget(edit, 1);
        auto* unit = ui::makePlainLabel(&m_owner);
        unit->setProperty("hint", true);
        unit->setText(options.suffix);
        line.addWidget(unit);
    }
    addMessageLine(column, key, *edit);
    return edit;
}

QPlainTextEdit* FieldRows::multiLine(const QString& key, const QString& label, const QString& value,
                                     std::function<void(const QString&)> write, const QString& hint) const {
    QBoxLayout& column = fieldColumn(label);
    auto* edit = ui::makeChild<QPlainTextEdit>(&m_owner);
    edit->setObjectName(keyOf(key));
    edit->setPlainText(value);
    edit->setPlaceholderText(hint);
    edit->setFixedHeight(kMultiLineHeight);
    // This signal carries no text, unlike the line edit's, so the whole content is read back on
    // each change. It is connected after filling, so building the row writes nothing.
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit,
                     [edit, write = std::move(write)] { write(edit->toPlainText()); });
    column.addWidget(edit);
    addMessageLine(column, key, *edit);
    return edit;
}

// The callback gets the position in `items`, not the shown text, so an empty item displayed as
// "None" is still told apart by its index.
QComboBox* FieldRows::choice(const QString& key, const QString& label, const QStringList& items, qsizetype current,
                             std::function<void(qsizetype)> choose) const {
    QBoxLayout& column = fieldColumn(label);
    auto* box = ui::makeChild<QComboBox>(&m_owner);
    box->setObjectName(keyOf(key));
    // The empty entry (no transport, no security, no flow) is a choice too: a blank line reads as nothing chosen.
    for (const QString& item : items)
        box->addItem(item.isEmpty() ? m_texts.text(QStringLiteral("无"), QStringLiteral("None")) : item);
    // Adding the first item makes it current by itself, so this is needed even for -1, which
    // clears the choice again. Connecting afterwards keeps both changes from reaching the
    // callback.
    box->setCurrentIndex(static_cast<int>(current));
    QObject::connect(box, &QComboBox::currentIndexChanged, box, [choose = std::move(choose)](int index) {
        // The box reports -1 when it is emptied or its choice cleared, which is no item to choose.
        if (index >= 0) choose(index);
    });
    column.addWidget(box);
    addMessageLine(column, key, *box);
    return box;
}

// The label takes the spare width and pushes the switch to the right edge. No message line is
// registered, so a validation error under this key is not shown here.
ui::ToggleSwitch* FieldRows::toggle(const QString& key, const QString& label, bool on,
                                    std::function<void(bool)> write) const {
    auto& line = addLayout<QHBoxLayout>(m_column);
    auto* text = ui::makePlainLabel(&m_owner);
    text->setText(label);
    line.addWidget(text, 1);
    auto* button = ui::makeChild<ui::ToggleSwitch>(&m_owner);
    button->setObjectName(keyOf(key));
    button->setOn(on);
    // Listens to the user's own toggling, and the switch is set to the wanted state here.
    QObject::connect(button, &ui::ToggleSwitch::toggledByUser, button, [button, write = std::move(write)](bool wanted) {
        write(wanted);
        button->setOn(wanted);
    });
    line.addWidget(button);
    return button;
}

// The title and its button get "#title" and "#add" after the key, which keeps them apart from a
// control named by the plain key.
QToolButton* FieldRows::title(const QString& key, const QString& text, std::function<void()> add) const {
    auto& line = addLayout<QHBoxLayout>(m_column);
    auto* heading = ui::makePlainLabel(&m_owner, keyOf(key) + QStringLiteral("#title"));
    heading->setText(text);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    line.addWidget(heading, 1);
    // Callers that pass no `add` get null back, so the result must be checked before use.
    if (!add) return nullptr;
    auto* button = ui::makeChild<QToolButton>(&m_owner);
    button->setObjectName(keyOf(key) + QStringLiteral("#add"));
    button->setProperty("flat", true);
    button->setIcon(nodeViewIcon(QStringLiteral("add"), m_owner.palette().color(QPalette::Text)));
    button->setToolTip(m_texts.text(QStringLiteral("添加"), QStringLiteral("Add")));
    QObject::connect(button, &QToolButton::clicked, button, [add = std::move(add)] { add(); });
    line.addWidget(button);
    return button;
}

// Named by the plain key, without a suffix, so a note must not share its key with a field in the
// same part.
QLabel* FieldRows::note(const QString& key, const QString& text) const {
    auto* label = ui::makePlainLabel(&m_owner, keyOf(key));
    label->setProperty("hint", true);
    label->setText(text);
    m_column.addWidget(label);
    return label;
}

// The title keeps its natural width and the one-pixel rule stretches over the rest of the line.
void FieldRows::divider(const QString& title) const {
    auto& line = addLayout<QHBoxLayout>(m_column);
    auto* heading = ui::makePlainLabel(&m_owner);
    heading->setText(title);
    heading->setProperty("hint", true);
    line.addWidget(heading);
    auto* rule = ui::makeChild<QFrame>(&m_owner);
    rule->setProperty("divider", true);
    rule->setFixedHeight(1);
    line.addWidget(rule, 1);
}

// The button is the context of its connection, so the callback it holds is released with the
// button.
QToolButton* FieldRows::button(const QString& key, const QString& text, std::function<void()> click) const {
    auto* button = ui::makeChild<QToolButton>(&m_owner);
    button->setObjectName(keyOf(key));
    button->setText(text);
    QObject::connect(button, &QToolButton::clicked, button, [click = std::move(click)] { click(); });
    m_column.addWidget(button);
    return button;
}

QToolButton* FieldRows::removeButton(const QString& key, std::function<void()> click) const {
    auto* button = ui::makeChild<QToolButton>(&m_owner);
    button->setObjectName(keyOf(key));
    button->setProperty("flat", true);
    button->setIcon(nodeViewIcon(QStringLiteral("delete"), m_owner.palette().color(QPalette::Text)));
    button->setToolTip(m_texts.text(QStringLiteral("删除"), QStringLiteral("Delete")));
    QObject::connect(button, &QToolButton::clicked, button, [click = std::move(click)] { click(); });
    // Aligned to the bottom because fields beside it in a row have a label on top; centred, the
    // button would sit higher than their inputs.
    m_column.addWidget(button, 0, Qt::AlignBottom);
    return button;
}

} // namespace nodes
