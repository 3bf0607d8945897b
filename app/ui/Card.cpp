#include "Card.h"

#include <QLabel>
#include <QVBoxLayout>

namespace ui {

QLabel* makePlainLabel(QWidget* parent, const QString& objectName) {
    auto label = std::make_unique<QLabel>(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (!objectName.isEmpty()) label->setObjectName(objectName);
    return label.release();  // parent-owned
}

QLabel* makeEmptyHint(QWidget* parent, const QString& objectName) {
    QLabel* hint = makePlainLabel(parent, objectName);
    hint->setProperty("hint", true);
    hint->setAlignment(Qt::AlignCenter);
    hint->setContentsMargins(16, 32, 16, 32);
    hint->hide();
    return hint;
}

Card::Card(QWidget* parent) : QFrame(parent) {
    setProperty("card", true);
    auto layout = std::make_unique<QVBoxLayout>();
    m_body = layout.get();
    m_body->setContentsMargins(16, 14, 16, 14);
    m_body->setSpacing(10);
    setLayout(layout.release());
    m_title = makePlainLabel(this, QStringLiteral("cardTitle"));
    m_title->setProperty("cardTitle", true);
    m_body->addWidget(m_title);
}

QString breakableText(const QString& text) {
    constexpr int kLongestRun = 16;
    QString out;
    out.reserve(text.size() + text.size() / kLongestRun);
    int run = 0;
    for (const QChar c : text) {
        if (c.isSpace()) {
            run = 0;
        } else if (!c.isLowSurrogate() && ++run > kLongestRun) {
            out += QChar(0x200B);
            run = 1;
        }
        out += c;
    }
    return out;
}

} // namespace ui
