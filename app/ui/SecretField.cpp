#include "SecretField.h"

#include "Assets.h"
#include "MakeChild.h"

#include <QAction>
#include <QEvent>
#include <QLineEdit>

namespace ui {
namespace {

// The size a line edit draws its side icons in.
constexpr int kIconSize = 16;

} // namespace

SecretField::SecretField(const settings::AppLocalizations& texts, QLineEdit* edit)
    : QObject(edit), m_edit(*edit), m_texts(texts), m_toggle(makeChild<QAction>(this)) {
    m_toggle->setObjectName(QStringLiteral("secretToggle"));
    m_toggle->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    // Only the field in hand: two secret fields on a form must not fight over one key.
    m_toggle->setShortcutContext(Qt::WidgetShortcut);
    m_edit.setEchoMode(QLineEdit::Password);
    m_edit.addAction(m_toggle, QLineEdit::TrailingPosition);
    connect(m_toggle, &QAction::triggered, this, [this] {
        m_edit.setEchoMode(isShown() ? QLineEdit::Password : QLineEdit::Normal);
        apply();
    });
    m_edit.installEventFilter(this);
    apply();
}

void SecretField::retranslate(const settings::AppLocalizations& texts) {
    m_texts = texts;
    apply();
}

bool SecretField::isShown() const { return m_edit.echoMode() == QLineEdit::Normal; }

bool SecretField::eventFilter(QObject* watched, QEvent* event) {
    // The eye is drawn in the text colour, so a change of theme draws it again.
    if (watched == &m_edit && (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange))
        apply();
    return QObject::eventFilter(watched, event);
}

void SecretField::apply() {
    const bool shown = isShown();
    const QString text = shown ? m_texts.text(QStringLiteral("隐藏"), QStringLiteral("Hide"))
                               : m_texts.text(QStringLiteral("显示"), QStringLiteral("Show"));
    m_toggle->setText(text);
    m_toggle->setToolTip(text);
    m_toggle->setIcon(assetIcon(shown ? QStringLiteral("eye_off") : QStringLiteral("eye"),
                                m_edit.palette().color(QPalette::Text), kIconSize));
}

SecretField& makeSecretField(QLineEdit& edit, const settings::AppLocalizations& texts) {
    return *makeChild<SecretField>(&edit, texts);
}

} // namespace ui
