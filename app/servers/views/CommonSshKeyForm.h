#pragma once

#include "ServersPageServices.h"

#include "AppLocalizations.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>
#include <optional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace servers {

struct FieldBox;

// What the common key form gives back; every text is empty when not entered.
struct CommonSshKeyInput {
    QString name;
    QString remark;
    QString keyText;
    QString keyPath;  // the form has no input for it
    QString passphrase;
    bool operator==(const CommonSshKeyInput&) const = default;
};

// Enters a reusable key: name, remark, key text (typed or from a file) and passphrase.
class CommonSshKeyForm final : public QWidget {
    Q_OBJECT
public:
    CommonSshKeyForm(platform::FilePicker& picker, const settings::AppLocalizations& texts, QWidget* parent = nullptr);
    ~CommonSshKeyForm() override;

    // The input when every field holds; else none, with the messages shown.
    std::optional<CommonSshKeyInput> validate();
    QStringList fieldMessages() const;

    QLineEdit* nameInput() const { return m_name; }
    QLineEdit* remarkInput() const { return m_remark; }
    QPlainTextEdit* keyText() const { return m_keyText; }
    QLineEdit* passphrase() const { return m_passphrase; }
    QPushButton* fileButton() const { return m_file; }

private:
    QCoro::Task<> selectFromFile();

    platform::FilePicker& m_picker;
    settings::AppLocalizations m_texts;
    QLineEdit* m_name;
    QLineEdit* m_remark;
    QPlainTextEdit* m_keyText;
    QPushButton* m_file;
    QLineEdit* m_passphrase;
    std::vector<std::unique_ptr<FieldBox>> m_boxes;  // name, remark, key text, passphrase
};

// Shows the form as a dialog or a page; the input of a successful Save, none when cancelled.
QCoro::Task<std::optional<CommonSshKeyInput>> showCommonSshKeyForm(platform::FilePicker& picker, ServerViewPlace place);

} // namespace servers
