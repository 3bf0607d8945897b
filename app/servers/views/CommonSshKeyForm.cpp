/*
 * Builds the form for a reusable SSH key and runs it in the shared editor. Save calls validate(),
 * which reads the inputs, passes any messages to the boxes and tells the editor whether the input
 * holds. Accepted input travels from the save callback to the waiting coroutine through a shared
 * result.
 */
#include "CommonSshKeyForm.h"

#include "FormFields.h"
#include "KeyFileReader.h"
#include "ServerFormChecks.h"
#include "ServerViewIcons.h"

#include "Detach.h"
#include "MakeChild.h"
#include "SecretField.h"
#include "ShowEditor.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace servers {
namespace {

// Indexes into m_boxes, so the order has to match the order of the box() calls in the constructor.
enum KeyBox { kKeyName, kKeyRemark, kKeyText, kKeyPassphrase };
constexpr int kKeyDialogWidth = 300;

} // namespace

CommonSshKeyForm::CommonSshKeyForm(platform::FilePicker& picker, const settings::AppLocalizations& t, QWidget* parent)
    : QWidget(parent), m_picker(picker), m_texts(t) {
    setObjectName(QStringLiteral("commonSshKeyForm"));
    auto* column = ui::makeChild<QVBoxLayout>(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto box = [&](QWidget* input) {
        m_boxes.push_back(std::make_unique<FieldBox>(makeFieldBox(this, input)));
        column->addWidget(m_boxes.back()->box);
    };
    m_name = ui::makeChild<QLineEdit>(this);
    m_remark = ui::makeChild<QLineEdit>(this);
    m_keyText = makeMultiLineInput(this, 10);
    m_passphrase = ui::makeChild<QLineEdit>(this);
    ui::makeSecretField(*m_passphrase, t);
    box(m_name);
    box(m_remark);
    box(m_keyText);
    // The button goes straight into the column and not through box(), so it sits between key text
    // and passphrase without shifting the KeyBox indexes.
    m_file = ui::makeChild<QPushButton>(this);
    m_file->setIcon(serverViewIcon(QStringLiteral("file"), palette().color(QPalette::ButtonText), 16));
    column->addWidget(m_file, 0, Qt::AlignLeft);
    box(m_passphrase);
    column->addStretch(1);

    m_boxes[kKeyName]->caption->setText(t.text(QStringLiteral("名称"), QStringLiteral("Name")));
    m_boxes[kKeyRemark]->caption->setText(t.text(QStringLiteral("备注"), QStringLiteral("Remark")));
    m_boxes[kKeyText]->caption->setText(t.text(QStringLiteral("SSH密钥"), QStringLiteral("SSH Key")));
    m_file->setText(t.text(QStringLiteral("从文件中选择"), QStringLiteral("Select From File")));
    m_boxes[kKeyPassphrase]->caption->setText(t.text(QStringLiteral("密钥密码"), QStringLiteral("Key Passphrase")));
    connect(m_file, &QPushButton::clicked, this, [this] { engine::detach(selectFromFile(), QStringLiteral("select key file")); });
}

// Defined here because the header only declares FieldBox, and destroying the unique_ptrs needs the
// complete type.
CommonSshKeyForm::~CommonSshKeyForm() = default;

std::optional<CommonSshKeyInput> CommonSshKeyForm::validate() {
    CommonSshKeyInput input{m_name->text(), m_remark->text(), m_keyText->toPlainText(), QString(), m_passphrase->text()};
    const QString name = requiredFieldMessage(input.name, m_texts);
    QString key = commonKeyContentMessage(input.keyText, input.keyPath, m_texts);
    // Runs only when the first check found nothing, so the key box gets a single message.
    if (key.isEmpty()) key = privateKeyMessage(input.keyText, m_texts);
    // Both boxes are updated on every try, with an empty text for a field that holds.
    showFieldMessage(*m_boxes[kKeyName], name);
    showFieldMessage(*m_boxes[kKeyText], key);
    if (!name.isEmpty() || !key.isEmpty()) return std::nullopt;
    return input;
}

// Gives one entry per box in KeyBox order, empty where no message shows. isHidden() reads the
// label's own state, so this also works before the form is on screen, where isVisible() would be
// false.
QStringList CommonSshKeyForm::fieldMessages() const {
    QStringList messages;
    for (const auto& box : m_boxes) messages.append(!box->message->isHidden() ? box->message->text() : QString());
    return messages;
}

QCoro::Task<> CommonSshKeyForm::selectFromFile() {
    // The form may be destroyed while the picker is open. The pointer is then null, and no member
    // may be touched after the wait until it has been checked.
    const QPointer<CommonSshKeyForm> self(this);
    platform::FilePicker& picker = m_picker;
    const std::optional<QString> text = co_await pickKeyFileText(picker);
    if (!self || !text) co_return;
    m_keyText->setPlainText(*text);
}

QCoro::Task<std::optional<CommonSshKeyInput>> showCommonSshKeyForm(platform::FilePicker& picker, ServerViewPlace place) {
    auto form = std::make_unique<CommonSshKeyForm>(picker, place.texts);
    // Taken before the form is moved into the editor. The callback holds the form weakly and
    // shares ownership of the result, so it does not depend on this coroutine's locals.
    QPointer<CommonSshKeyForm> shown = form.get();
    auto result = std::make_shared<std::optional<CommonSshKeyInput>>();
    ui::EditorOptions options;
    options.title = place.texts.text(QStringLiteral("添加SSH密钥"), QStringLiteral("Add SSH Key"));
    options.showSave = true;
    options.onSave = [shown, result] {
        if (!shown) return false;
        *result = shown->validate();
        return result->has_value();
    };
    options.maxDialogWidth = kKeyDialogWidth;
    const bool saved =
        co_await ui::showEditor(place.window, place.width, place.pages, std::move(form), std::move(options), place.texts);
    if (!saved) co_return std::nullopt;
    co_return std::optional<CommonSshKeyInput>(*result);
}

} // namespace servers
