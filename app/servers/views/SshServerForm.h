#pragma once

#include "ServersPageServices.h"
#include "SshSecrets.h"

#include "AppLocalizations.h"
#include "AuthMethod.h"
#include "Rows.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace ui {
class SecretField;
class ToggleSwitch;
}

namespace servers {

struct FieldBox;
class SshKeyField;

// Adds a server (none given) or edits one: address, port, user, password, key login with its
// key section, and the server's public key with its fingerprint and a way to clear it. Save checks every field, writes the secrets and
// the row, and closes the editor that shows the form.
class SshServerForm final : public QWidget {
    Q_OBJECT
public:
    SshServerForm(ServersPageServices services, std::optional<db::SshServer> server,
                  const settings::AppLocalizations& texts, QWidget* parent = nullptr);
    ~SshServerForm() override;

    void retranslate(const settings::AppLocalizations& texts);
    // Checks the fields and, when they hold, saves in the background; false while the form
    // stays open (a field message, a key source missing, still loading).
    bool startSave();
    // Completes when the running save has ended; for the tests.
    bool isSaving() const { return m_saving; }
    bool isLoading() const { return m_loading; }

    QLineEdit* nameInput() const { return m_name; }
    QLineEdit* addressInput() const { return m_address; }
    QLineEdit* portInput() const { return m_port; }
    QLineEdit* userInput() const { return m_user; }
    QLineEdit* passwordInput() const { return m_password; }
    QPlainTextEdit* publicKeyInput() const { return m_publicKey; }
    // The pinned key's fingerprint, and the button that clears the pin so that the next contact
    // pins the key the server then shows.
    QLabel* pinnedKeyFingerprint() const { return m_pinnedFingerprint; }
    QPushButton* clearPinButton() const { return m_clearPin; }
    ui::ToggleSwitch* keyLoginSwitch() const { return m_keyLogin; }
    SshKeyField* keyField() const { return m_keyField; }
    const SshServerSecrets& record() const { return m_record; }
    // The message shown under each field, in the order of the form; empty where none.
    QStringList fieldMessages() const;

signals:
    void saved(std::int64_t id);

private:
    QCoro::Task<> loadSecrets();
    QCoro::Task<> save();
    bool validate();
    void setKeyLogin(bool on);
    void showKeySection();
    void fillFromRecord();
    void showPinnedKey();

    ServersPageServices m_services;
    std::optional<db::SshServer> m_server;
    settings::AppLocalizations m_texts;
    SshServerSecrets m_record;
    db::AuthMethod m_authMethod = db::AuthMethod::password;
    bool m_loading = false;
    bool m_saving = false;
    QStackedWidget* m_pages;
    QVBoxLayout* m_fields;
    QLineEdit* m_name;
    QLineEdit* m_address;
    QLineEdit* m_port;
    QLineEdit* m_user;
    QLineEdit* m_password;
    ui::SecretField* m_passwordSecret;
    ui::ToggleSwitch* m_keyLogin;
    QLabel* m_keyLoginLabel;
    SshKeyField* m_keyField = nullptr;
    QPlainTextEdit* m_publicKey;
    QLabel* m_publicKeyNote;
    QLabel* m_pinnedFingerprint;
    QPushButton* m_clearPin;
    std::vector<std::unique_ptr<FieldBox>> m_boxes;  // name, address, port, user, password, public key
};

// Opens the form as a dialog over a wide window, as a page over a narrow one.
QCoro::Task<> showServerForm(ServersPageServices services, ServerViewPlace place, std::optional<db::SshServer> server);

} // namespace servers
