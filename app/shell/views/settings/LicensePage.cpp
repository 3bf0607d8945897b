/*
 * Shows a given licence text under its name, with the app bar always on. The text arrives ready to
 * display, and neither it nor the name changes with the language.
 */
#include "LicensePage.h"

#include "Card.h"

#include <QLabel>
#include <QVBoxLayout>

namespace shell {

LicensePage::LicensePage(const QString& name, const QString& text, const settings::AppLocalizations& texts,
                         QWidget* parent)
    : SettingsPage(true, parent), m_name(name) {
    setObjectName(QStringLiteral("licensePage"));
    content()->setContentsMargins(16, 16, 16, 16);
    QLabel* body = ui::makePlainLabel(this, QStringLiteral("licenseText"));
    body->setText(text);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // Takes the spare height; the top alignment keeps a short text from floating in the middle.
    content()->addWidget(body, 1);
    retranslate(texts);
}

QString LicensePage::titleOf(const settings::AppLocalizations&) const { return m_name; }

} // namespace shell
