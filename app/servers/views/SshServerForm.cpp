/*
 * Edits one server's row data and secrets in a form and saves both in the background. The fields
 * sit on page 1 of a stack whose page 0 shows progress while an existing server's secrets are
 * read; a new server goes straight to the fields. m_record is the working copy of the secrets:
 * loading fills it, the key section edits it in place, validate() writes the other fields into it,
 * and save() passes a copy on. Saving runs startSave(), validate(), then save(), which closes the
 * editor only on success. Two flags keep a save from starting too early or twice.
 */
#include "SshServerForm.h"

#include "FormFields.h"
#include "HostKeyMismatch.h"
#include "ServerFormChecks.h"
#include "ServerPublicKey.h"
#include "ServerSave.h"
#include "ServerSecretStore.h"
#include "SshKeyField.h"

#include "AppError.h"
#include "Card.h"
#include "Detach.h"
#include "Log.h"
#include "MakeChild.h"
#include "SecretField.h"
#include "ShowEditor.h"
#include "SnackBarQueue.h"
#include "ToggleSwitch.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace servers {
namespace {

// Indexes into m_boxes, so the order must match the order of the box() calls in the constructor;
// fieldMessages() reports in this order too.
enum Box { kName, kAddress, kPort, kUser, kPassword, kPublicKey };
constexpr int kPortWidth = 100;
constexpr int kFieldsWidth = 350;
// The start of an RSA host key blob in Base64, as a hint of what goes here.
const QString kPublicKeyHint = QStringLiteral("AAAAB3NzaC1yc2EAAAADAQABAAABgQ...");

} // namespace

SshServerForm::SshServerForm(ServersPageServices services, std::optional<db::SshServer> server,
                             const settings::AppLocalizations& texts, QWidget* parent)
    : QWidget(parent), m_services(std::move(services)), m_server(std::move(server)), m_texts(texts) {
    setObjectName(QStringLiteral("sshServerForm"));
    setMinimumWidth(kFieldsWidth);
    auto* outer = ui::makeChild<QVBoxLayout>(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pages = ui::makeChild<QStackedWidget>(this);
    outer->addWidget(m_pages);
    auto* progress = ui::makeChild<QProgressBar>(m_pages);
    progress->setRange(0, 0);
    m_pages->addWidget(progress);

    auto* fields = ui::makeChild<QWidget>(m_pages);
    m_fields = ui::makeChild<QVBoxLayout>(fields);
    m_fields->setContentsMargins(0, 0, 0, 0);
    m_fields->setSpacing(10);
    // Wraps an input in a captioned box, keeps the box in m_boxes and returns the widget to lay
    // out. Each call takes the next index of the Box enum.
    auto box = [&](QWidget* input) {
        m_boxes.push_back(std::make_unique<FieldBox>(makeFieldBox(fields, input)));
        return m_boxes.back()->box;
    };
    m_name = ui::makeChild<QLineEdit>(fields);
    m_address = ui::makeChild<QLineEdit>(fields);
    m_port = ui::makeChild<QLineEdit>(fields);
    m_port->setInputMethodHints(Qt::ImhDigitsOnly);
    m_user = ui::makeChild<QLineEdit>(fields);
    m_password = ui::makeChild<QLineEdit>(fields);
    m_passwordSecret = &ui::makeSecretField(*m_password, texts);
    m_publicKey = makeMultiLineInput(fields, 10);
    m_publicKey->setPlaceholderText(kPublicKeyHint);

    m_fields->addWidget(box(m_name));
    auto* addressRow = std::make_unique<QHBoxLayout>().release();
    addressRow->addWidget(box(m_address), 1);
    QWidget* portBox = box(m_port);
    portBox->setFixedWidth(kPortWidth);
    addressRow->addWidget(portBox, 0, Qt::AlignTop);
    m_fields->addLayout(addressRow);
    auto* userRow = std::make_unique<QHBoxLayout>().release();
    userRow->addWidget(box(m_user), 1);
    userRow->addWidget(box(m_password), 1);
    m_fields->addLayout(userRow);
    auto* switchRow = std::make_unique<QHBoxLayout>().release();
    m_keyLoginLabel = ui::makePlainLabel(fields);
    m_keyLogin = ui::makeChild<ui::ToggleSwitch>(fields);
    m_keyLogin->setObjectName(QStringLiteral("keyLoginSwitch"));
    switchRow->addWidget(m_keyLoginLabel);
    switchRow->addStretch(1);
    switchRow->addWidget(m_keyLogin);
    m_fields->addLayout(switchRow);
    // The key section goes in here while key login is on.
    m_fields->addWidget(box(m_publicKey));
    auto* pinRow = std::make_unique<QHBoxLayout>().release();
    m_pinnedFingerprint = ui::makePlainLabel(fields, QStringLiteral("pinnedKeyFingerprint"));
    m_pinnedFingerprint->setWordWrap(true);
    m_pinnedFingerprint->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_clearPin = ui::makeChild<QPushButton>(fields);
    m_clearPin->setObjectName(QStringLiteral("pinnedKeyClear"));
    m_clearPin->setFlat(true);
    pinRow->addWidget(m_pinnedFingerprint, 1);
    pinRow->addWidget(m_clearPin, 0, Qt::AlignTop);
    m_fields->addLayout(pinRow);
    m_publicKeyNote = ui::makePlainLabel(fields);
    m_publicKeyNote->setWordWrap(true);
    m_fields->addWidget(m_publicKeyNote);
    m_fields->addStretch(1);
    m_pages->addWidget(fields);

    connect(m_keyLogin, &ui::ToggleSwitch::toggledByUser, this, [this](bool on) { setKeyLogin(on); });
    connect(m_publicKey, &QPlainTextEdit::textChanged, this, [this] { showPinnedKey(); });
    // Clearing the text emits textChanged, which refreshes the fingerprint and this button through
    // showPinnedKey().
    connect(m_clearPin, &QPushButton::clicked, this, [this] { m_publicKey->clear(); });
    retranslate(texts);

    if (m_server) {
        m_name->setText(m_server->name);
        m_address->setText(m_server->address);
        m_authMethod = m_server->authMethod;
        // Set before the coroutine is started, because loadSecrets() runs at once up to its first
        // real wait. If it finished right there, setting the flag or page 0 afterwards would leave
        // the form stuck on the progress bar.
        m_loading = true;
        m_pages->setCurrentIndex(0);
        engine::detach(loadSecrets(), QStringLiteral("load server secrets"));
    } else {
        m_pages->setCurrentIndex(1);
    }
    showKeySection();
}

// Defined here because the header only declares FieldBox, and destroying the boxes needs the full
// type.
SshServerForm::~SshServerForm() = default;

void SshServerForm::retranslate(const settings::AppLocalizations& t) {
    m_texts = t;
    m_boxes[kName]->caption->setText(t.text(QStringLiteral("名称"), QStringLiteral("Name")));
    m_boxes[kAddress]->caption->setText(t.text(QStringLiteral("地址"), QStringLiteral("Address")));
    m_boxes[kPort]->caption->setText(t.text(QStringLiteral("端口"), QStringLiteral("Port")));
    m_boxes[kUser]->caption->setText(t.text(QStringLiteral("用户"), QStringLiteral("User")));
    m_boxes[kPassword]->caption->setText(t.text(QStringLiteral("密码"), QStringLiteral("Password")));
    m_passwordSecret->retranslate(t);
    m_keyLoginLabel->setText(t.text(QStringLiteral("使用SSH密钥"), QStringLiteral("Use SSH Key")));
    m_boxes[kPublicKey]->caption->setText(t.text(QStringLiteral("服务器公钥"), QStringLiteral("Server Public Key")));
    m_publicKeyNote->setText(t.text(
        QStringLiteral("如果省略,服务器在第一次连接时发来的任何公钥都会被接受,此后的连接都会使用这个公钥"),
        QStringLiteral("If not filled, any public key sent by the server on the first connection will be accepted, "
                       "then the public key will be used on the future connections.")));
    m_clearPin->setText(t.text(QStringLiteral("清除"), QStringLiteral("Clear")));
    showPinnedKey();
    if (m_keyField) m_keyField->retranslate(t);
}

void SshServerForm::showPinnedKey() {
    const std::optional<QString> key = storedServerPublicKey(m_publicKey->toPlainText());
    const bool hasKey = key && !key->isEmpty();
    m_pinnedFingerprint->setVisible(hasKey);
    // Looser than hasKey: any text that is not blank can be cleared, even when no key could be
    // read from it.
    m_clearPin->setVisible(!m_publicKey->toPlainText().trimmed().isEmpty());
    if (!hasKey) {
        m_pinnedFingerprint->clear();
        return;
    }
    m_pinnedFingerprint->setText(m_texts.text(QStringLiteral("固定的公钥: "), QStringLiteral("Pinned key: ")) +
                                 sshFingerprint(QByteArray::fromBase64(key->toLatin1())));
}

// Turning key login off drops the key, its path, its passphrase and the common key's name from the
// record, so turning it on again does not bring them back. The password is left alone in both
// directions.
void SshServerForm::setKeyLogin(bool on) {
    m_authMethod = on ? db::AuthMethod::sshKey : db::AuthMethod::password;
    if (!on) {
        m_record.globalSshKeyName.reset();
        m_record.sshKey.reset();
        m_record.sshKeyPath.reset();
        m_record.passphrase.reset();
    }
    showKeySection();
}

// Brings the switch and the key section in line with m_authMethod. The section exists only while
// key login is on, so a null m_keyField is the normal state under password login.
void SshServerForm::showKeySection() {
    const bool on = m_authMethod == db::AuthMethod::sshKey;
    m_keyLogin->setOn(on);
    if (!on) {
        // The pointer is cleared at once though the widget goes later, so validate() and
        // retranslate() stop using it right away.
        if (m_keyField) m_keyField->deleteLater();
        m_keyField = nullptr;
        return;
    }
    // An existing section is kept, and none is built while loading, since it would start from a
    // record not yet read.
    if (m_keyField || m_loading) return;
    // Made anew from the record each time key login is turned on.
    m_keyField = ui::makeChild<SshKeyField>(m_pages->widget(1), m_record, m_services.database, m_services.filePicker,
                                            m_texts);
    m_fields->insertWidget(m_fields->indexOf(m_boxes[kPublicKey]->box), m_keyField);
}

void SshServerForm::fillFromRecord() {
    m_port->setText(QString::number(m_record.port));
    m_user->setText(m_record.user);
    m_publicKey->setPlainText(m_record.pubKey.value_or(QString()));
    m_password->setText(m_record.password.value_or(QString()));
}

// Reads the secrets, then swaps the progress bar for the fields. The form may be destroyed during
// the wait, so members are touched only after self is checked. A failed read or a missing record
// is only logged: the form still opens, with name and address from the row and the other fields
// blank.
QCoro::Task<> SshServerForm::loadSecrets() {
    const QPointer<SshServerForm> self(this);
    ServerSecretStore& secrets = m_services.secrets;
    const QString storageKey = m_server->storageKey;
    std::optional<SshServerSecrets> record;
    std::optional<engine::AppError> failure;
    try {
        record = co_await secrets.readRecord(storageKey);
    } catch (const engine::AppError& error) {
        failure = error;
    }
    if (!self) co_return;
    if (failure) engine::logDebug(QStringLiteral("load server secrets error: ") + failure->text());
    if (record) {
        m_record = *record;
        fillFromRecord();
    } else if (!failure) {
        engine::logDebug(QStringLiteral("Server not found: ") + storageKey);
    }
    // Has to come before showKeySection(), which builds no key section while this is set.
    m_loading = false;
    m_pages->setCurrentIndex(1);
    showKeySection();
}

// Works out and shows all messages before deciding, so the user sees every problem at once, not
// just the first. The name is not checked. The fields below are copied into the record only when
// everything holds.
bool SshServerForm::validate() {
    const bool passwordLogin = m_authMethod == db::AuthMethod::password;
    const QString address = serverAddressMessage(m_address->text(), m_texts);
    const QString port = serverPortMessage(m_port->text(), m_texts);
    const QString user = requiredFieldMessage(m_user->text(), m_texts);
    const QString password = serverPasswordMessage(passwordLogin, m_password->text(), m_texts);
    const QString publicKey = serverPublicKeyMessage(m_publicKey->toPlainText(), m_texts);
    showFieldMessage(*m_boxes[kAddress], address);
    showFieldMessage(*m_boxes[kPort], port);
    showFieldMessage(*m_boxes[kUser], user);
    showFieldMessage(*m_boxes[kPassword], password);
    // Called before the combined test, whose short circuit would otherwise keep the key section
    // from showing its own message.
    const bool keyValid = !m_keyField || m_keyField->validate();
    showFieldMessage(*m_boxes[kPublicKey], publicKey);
    if (!address.isEmpty() || !port.isEmpty() || !user.isEmpty() || !password.isEmpty() || !keyValid ||
        !publicKey.isEmpty())
        return false;
    m_record.port = m_port->text().toInt();
    m_record.user = m_user->text();
    m_record.password = m_password->text();
    m_record.pubKey = storedServerPublicKey(m_publicKey->toPlainText());
    return true;
}

// Returns false on every path, also when a save has started: the editor must stay open while
// save() runs, and save() closes it itself when the write succeeds.
bool SshServerForm::startSave() {
    if (m_loading || m_saving) return false;
    if (!validate()) return false;
    if (m_authMethod == db::AuthMethod::sshKey && !hasKeySource(m_record)) return false;
    // Set before save() starts, so a second press during the wait is turned away above.
    m_saving = true;
    engine::detach(save(), QStringLiteral("save server"));
    return false;
}

QCoro::Task<> SshServerForm::save() {
    const QPointer<SshServerForm> self(this);
    ServerSaveServices services{m_services.database, m_services.secrets, m_services.records, m_services.countryOf};
    // A copy of the inputs as they are now; edits made while the save runs do not reach it.
    ServerFormResult result{m_name->text(), m_address->text(), m_authMethod, m_record};
    settings::SnackBarQueue& snackBars = m_services.snackBars;
    std::optional<engine::AppError> failure;
    std::int64_t id = 0;
    try {
        id = co_await saveServer(services, m_server, std::move(result));
    } catch (const engine::AppError& error) {
        failure = error;
    }
    if (self) m_saving = false;
    if (failure) {
        engine::logDebug(QStringLiteral("save server error: ") + failure->text());
        // The test of self comes first because isVisible() would read a destroyed form. A hidden
        // form reports its failure only in the log.
        if (self && isVisible())
            snackBars.showSnackBar(
                serverFailureText(m_texts, m_texts.text(QStringLiteral("保存服务器失败"), QStringLiteral("Failed to save the server")),
                                  *failure),
                std::chrono::milliseconds(4000));
        co_return;
    }
    if (!self) co_return;
    emit saved(id);
    ui::closeEditorOf(*this, true);
}

QStringList SshServerForm::fieldMessages() const {
    QStringList messages;
    // isHidden() asks only whether the label itself was hidden, so messages are found even when
    // the form is not on screen.
    for (const auto& box : m_boxes) messages.append(!box->message->isHidden() ? box->message->text() : QString());
    return messages;
}

QCoro::Task<> showServerForm(ServersPageServices services, ServerViewPlace place, std::optional<db::SshServer> server) {
    const bool isNew = !server;
    auto form = std::make_unique<SshServerForm>(services, std::move(server), place.texts);
    QPointer<SshServerForm> shown = form.get();
    ui::EditorOptions options;
    options.title = isNew ? place.texts.text(QStringLiteral("添加服务器"), QStringLiteral("Add Server"))
                          : place.texts.text(QStringLiteral("编辑服务器"), QStringLiteral("Edit Server"));
    options.showSave = true;
    // The form has been handed to the editor by the time this runs, so the callback holds a
    // guarded pointer and answers false once the form is gone.
    options.onSave = [shown] { return shown && shown->startSave(); };
    options.maxDialogWidth = kFieldsWidth + 40;
    co_await ui::showEditor(place.window, place.width, place.pages, std::move(form), std::move(options), place.texts);
}

} // namespace servers
