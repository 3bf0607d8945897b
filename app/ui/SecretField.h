#pragma once

#include "AppLocalizations.h"

#include <QObject>

class QAction;
class QLineEdit;

namespace ui {

// A line edit that holds a password or a key: masked, with a trailing eye that shows and hides
// what was typed, also by Ctrl+H while the field has the keyboard. Owned by its line edit.
class SecretField final : public QObject {
public:
    SecretField(const settings::AppLocalizations& texts, QLineEdit* edit);
    SecretField(const SecretField&) = delete;
    SecretField& operator=(const SecretField&) = delete;

    void retranslate(const settings::AppLocalizations& texts);
    bool isShown() const;
    QAction& toggle() const { return *m_toggle; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply();

    QLineEdit& m_edit;
    settings::AppLocalizations m_texts;
    QAction* m_toggle;
};

// Makes `edit` a secret field; the value stays as it is.
SecretField& makeSecretField(QLineEdit& edit, const settings::AppLocalizations& texts);

} // namespace ui
