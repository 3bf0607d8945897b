#pragma once

#include "SshSecrets.h"

#include "AppLocalizations.h"
#include "Rows.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace db {
class AppDatabase;
}
namespace platform {
class FilePicker;
}
namespace ui {
class ChoiceChips;
class SecretField;
}

namespace servers {

struct FieldBox;

// The key section of the server form: the user's own key (typed or from a file, with its
// passphrase) or one of the common keys. It edits the form's record in place.
class SshKeyField final : public QWidget {
    Q_OBJECT
public:
    enum class Source { content, global };

    SshKeyField(SshServerSecrets& record, db::AppDatabase& database, platform::FilePicker& picker,
                const settings::AppLocalizations& texts, QWidget* parent = nullptr);
    ~SshKeyField() override;

    void retranslate(const settings::AppLocalizations& texts);
    // Shows the message of the key text when it is needed; a valid section writes the record.
    bool validate();

    Source source() const { return m_source; }
    void choose(Source source);
    // Chooses the common key with this name; false when the list has none by that name.
    bool chooseCommonKey(const QString& name);
    const QList<db::CommonSshKey>& commonKeys() const { return m_keys; }
    bool hasLoadedKeys() const { return m_loaded; }

    QPlainTextEdit* keyText() const { return m_keyText; }
    QLineEdit* passphrase() const { return m_passphrase; }
    QPushButton* fileButton() const { return m_file; }
    QComboBox* commonKeyMenu() const { return m_menu; }
    QString keyTextMessage() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> loadKeys();
    QCoro::Task<> selectFromFile();
    void showKeys();

    SshServerSecrets& m_record;
    db::AppDatabase& m_database;
    platform::FilePicker& m_picker;
    settings::AppLocalizations m_texts;
    Source m_source = Source::content;
    ui::ChoiceChips* m_sources;
    QStackedWidget* m_pages;
    QPlainTextEdit* m_keyText;
    QPushButton* m_file;
    QLineEdit* m_passphrase;
    ui::SecretField* m_passphraseSecret;
    QComboBox* m_menu;
    std::unique_ptr<FieldBox> m_keyBox;
    std::unique_ptr<FieldBox> m_passphraseBox;
    QList<db::CommonSshKey> m_keys;
    bool m_loadStarted = false;
    bool m_loaded = false;
};

} // namespace servers
