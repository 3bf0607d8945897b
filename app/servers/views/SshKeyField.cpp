/*
 * Edits a server's key directly in the caller's record, either as key text with a passphrase or as
 * the name of a stored common key. The two sources exclude each other: choose() clears from the
 * record what the other one entered. A common key picked in the menu is written at once, while
 * typed text reaches the record when validate() accepts it, so validate() has to run before the
 * record is saved. The common keys are loaded from the database on the first show, and the menu is
 * empty until they arrive.
 */
#include "SshKeyField.h"

#include "FormFields.h"
#include "KeyFileReader.h"
#include "ServerFormChecks.h"
#include "ServerViewIcons.h"

#include "AppError.h"
#include "ChoiceChips.h"
#include "Detach.h"
#include "Log.h"
#include "MakeChild.h"
#include "Manager.h"
#include "SecretField.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace servers {
namespace {

const QString kContent = QStringLiteral("content");
const QString kGlobal = QStringLiteral("global");
constexpr int kMenuWidth = 200;

// No value and an empty string count alike as nothing entered.
bool isEmpty(const std::optional<QString>& text) { return !text || text->isEmpty(); }

} // namespace

// The record, the database and the picker are kept by reference and must outlive the field.
SshKeyField::SshKeyField(SshServerSecrets& record, db::AppDatabase& database, platform::FilePicker& picker,
                         const settings::AppLocalizations& texts, QWidget* parent)
    : QWidget(parent), m_record(record), m_database(database), m_picker(picker), m_texts(texts) {
    auto* column = ui::makeChild<QVBoxLayout>(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_sources = ui::makeChild<ui::ChoiceChips>(this);
    column->addWidget(m_sources, 0, Qt::AlignLeft);
    m_pages = ui::makeChild<QStackedWidget>(this);
    column->addWidget(m_pages);

    auto* content = ui::makeChild<QWidget>(m_pages);
    auto* contentColumn = ui::makeChild<QVBoxLayout>(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(10);
    m_keyText = makeMultiLineInput(content, 10);
    m_keyText->setObjectName(QStringLiteral("sshKeyText"));
    m_keyBox = std::make_unique<FieldBox>(makeFieldBox(content, m_keyText));
    contentColumn->addWidget(m_keyBox->box);
    m_file = ui::makeChild<QPushButton>(content);
    m_file->setObjectName(QStringLiteral("sshKeyFile"));
    m_file->setIcon(serverViewIcon(QStringLiteral("file"), palette().color(QPalette::ButtonText), 16));
    contentColumn->addWidget(m_file, 0, Qt::AlignLeft);
    m_passphrase = ui::makeChild<QLineEdit>(content);
    m_passphraseSecret = &ui::makeSecretField(*m_passphrase, texts);
    m_passphrase->setObjectName(QStringLiteral("sshKeyPassphrase"));
    m_passphraseBox = std::make_unique<FieldBox>(makeFieldBox(content, m_passphrase));
    contentColumn->addWidget(m_passphraseBox->box);
    m_pages->addWidget(content);

    auto* global = ui::makeChild<QWidget>(m_pages);
    auto* globalColumn = ui::makeChild<QVBoxLayout>(global);
    globalColumn->setContentsMargins(0, 0, 0, 0);
    m_menu = ui::makeChild<QComboBox>(global);
    m_menu->setObjectName(QStringLiteral("commonKeyMenu"));
    m_menu->setFixedWidth(kMenuWidth);
    globalColumn->addWidget(m_menu, 0, Qt::AlignLeft | Qt::AlignTop);
    // Added second, so index 1 is the common key page wherever the source picks a page.
    m_pages->addWidget(global);

    m_keyText->setPlainText(m_record.sshKey.value_or(QString()));
    m_passphrase->setText(m_record.passphrase.value_or(QString()));
    // A key text or key path wins over a common key's name: a record with just the name "work"
    // opens the menu, but one that also has a path opens the text page.
    const bool useCommon = isEmpty(m_record.sshKey) && isEmpty(m_record.sshKeyPath) && !isEmpty(m_record.globalSshKeyName);
    // Set directly and not through choose(), which would erase fields of the record merely because
    // the form was opened.
    m_source = useCommon ? Source::global : Source::content;

    connect(m_sources, &ui::ChoiceChips::chipClicked, this,
            [this](const QString& key) { choose(key == kGlobal ? Source::global : Source::content); });
    connect(m_file, &QPushButton::clicked, this, [this] { engine::detach(selectFromFile(), QStringLiteral("select key file")); });
    // QComboBox emits activated for the user's choice and not for setCurrentIndex(), so filling
    // the menu in showKeys() leaves the record alone.
    connect(m_menu, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < m_keys.size()) m_record.globalSshKeyName = m_keys.at(index).name;
    });
    retranslate(texts);
    m_sources->setSelected(m_source == Source::global ? kGlobal : kContent);
    m_pages->setCurrentIndex(m_source == Source::global ? 1 : 0);
}

SshKeyField::~SshKeyField() = default;

void SshKeyField::retranslate(const settings::AppLocalizations& t) {
    m_texts = t;
    m_sources->setChip(kContent, t.text(QStringLiteral("添加SSH密钥"), QStringLiteral("Add SSH Key")));
    m_sources->setChip(kGlobal, t.text(QStringLiteral("使用已有SSH密钥"), QStringLiteral("Use Added SSH Key")));
    m_keyBox->caption->setText(t.text(QStringLiteral("SSH密钥"), QStringLiteral("SSH Key")));
    m_file->setText(t.text(QStringLiteral("从文件中选择"), QStringLiteral("Select From File")));
    m_passphraseBox->caption->setText(t.text(QStringLiteral("密钥密码"), QStringLiteral("Key Passphrase")));
    m_passphraseSecret->retranslate(t);
}

void SshKeyField::choose(Source source) {
    m_source = source;
    m_sources->setSelected(source == Source::global ? kGlobal : kContent);
    m_pages->setCurrentIndex(source == Source::global ? 1 : 0);
    if (source == Source::content) {
        m_record.globalSshKeyName.reset();
        return;
    }
    // The widgets are cleared along with the record, so the old key does not come back when the
    // user returns to the text page.
    m_keyText->clear();
    m_passphrase->clear();
    m_record.sshKey.reset();
    m_record.passphrase.reset();
    showFieldMessage(*m_keyBox, {});
}

// Returns false and changes nothing when the name is not in the loaded list, which holds for any
// name before loadKeys() has finished. It does not switch the source.
bool SshKeyField::chooseCommonKey(const QString& name) {
    for (qsizetype i = 0; i < m_keys.size(); ++i) {
        if (m_keys.at(i).name != name) continue;
        m_menu->setCurrentIndex(static_cast<int>(i));
        // Selecting from code does not emit activated, so the record is written here.
        m_record.globalSshKeyName = name;
        return true;
    }
    return false;
}

bool SshKeyField::validate() {
    if (m_source == Source::global) return true;
    const QString text = m_keyText->toPlainText();
    QString message = requiredFieldMessage(text, m_texts);
    // The key check runs on filled text alone, so an empty field gets just the required message.
    if (message.isEmpty()) message = privateKeyMessage(text, m_texts);
    showFieldMessage(*m_keyBox, message);
    if (!message.isEmpty()) return false;
    m_record.sshKey = text;
    // An empty passphrase is stored as an empty string, not as no value.
    m_record.passphrase = m_passphrase->text();
    return true;
}

// isHidden() asks about the message label itself; isVisible() would also be false while a parent
// is not shown.
QString SshKeyField::keyTextMessage() const { return !m_keyBox->message->isHidden() ? m_keyBox->message->text() : QString(); }

void SshKeyField::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_loadStarted) return;
    // Set at the start of the load and not at its end, so hiding and showing the field meanwhile
    // does not start a second one.
    m_loadStarted = true;
    engine::detach(loadKeys(), QStringLiteral("load common ssh keys"));
}

QCoro::Task<> SshKeyField::loadKeys() {
    const QPointer<SshKeyField> self(this);
    const db::AppDatabaseManagers managers(m_database);
    QList<db::CommonSshKey> keys = co_await managers.commonSshKeys().fetchAll();
    // The field can be destroyed during the await, so this check comes before members are touched.
    if (!self) co_return;
    m_keys = std::move(keys);
    m_loaded = true;
    showKeys();
}

void SshKeyField::showKeys() {
    m_menu->clear();
    for (const db::CommonSshKey& key : m_keys) m_menu->addItem(key.name);
    // A combo box selects the first item added to it; -1 undoes that, so no key looks chosen
    // unless the record names it.
    m_menu->setCurrentIndex(-1);
    if (m_record.globalSshKeyName) {
        // Among equal names the last one ends up selected; a name not in the list leaves the menu
        // blank and the record as it was.
        for (qsizetype i = 0; i < m_keys.size(); ++i)
            if (m_keys.at(i).name == *m_record.globalSshKeyName) m_menu->setCurrentIndex(static_cast<int>(i));
    }
}

QCoro::Task<> SshKeyField::selectFromFile() {
    const QPointer<SshKeyField> self(this);
    platform::FilePicker& picker = m_picker;
    const std::optional<QString> text = co_await pickKeyFileText(picker);
    if (!self || !text) co_return;
    // The text goes to the editor alone; validate() checks it before it reaches the record.
    m_keyText->setPlainText(*text);
}

} // namespace servers
