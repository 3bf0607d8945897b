/*
 * Drives the server form, the common key form and the key list through their inputs and buttons,
 * and checks what reaches the server table and the secret store. The usual path is form(), which
 * puts a loaded form into the fixture's window, then fill() and saveAndWait(), then a read of the
 * rows and secrets. The views work asynchronously, so tests poll with processEventsUntil for a
 * result they expect, and use processEventsFor to give an unwanted one time to appear. Texts
 * follow the fixture's language, which has to be set before a form is made or retranslated.
 */
#include "ServerViewsFixture.h"

#include "CommonSshKeyForm.h"
#include "SshKeyField.h"
#include "SshKeyList.h"
#include "SshServerForm.h"
#include "TestPrivateKeys.h"

#include "MakeChild.h"
#include "RunTask.h"
#include "TestSupport.h"
#include "ToggleSwitch.h"

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace servers;
using namespace servers::testing;
using engine::testing::processEventsUntil;

namespace {

// Only the key blob, without the type word and comment that surround the same blob in the line
// typed by ANewServerIsSavedWithItsTypedPortAndKeyBlob.
const QString kPinned = "AAAAC3NzaC1lZDI1NTE5AAAAIOMqqnkVzrm0SdG6UOoqKLsabgH5C9okWi0dh2l9GKJl";

class ServerFormsTest : public ServerViewsFixture {
protected:
    // The window owns the form, and the fixture's destructor deletes it, so the reference holds
    // for the whole test even when a second form is made. Without a server it opens as a new one.
    // The wait matters for editing: the stored values are in the inputs only once loading has
    // ended. EXPECT is used because ASSERT cannot stand in a function that returns a value.
    SshServerForm& form(std::optional<db::SshServer> server = std::nullopt) {
        auto* made = ui::makeChild<SshServerForm>(&window, services(), std::move(server), texts());
        window.addWidget(made);
        window.setCurrentWidget(made);
        window.show();
        EXPECT_TRUE(processEventsUntil([made] { return !made->isLoading(); }));
        return *made;
    }
    void fill(SshServerForm& f, const QString& address, const QString& port, const QString& user, const QString& password) {
        f.addressInput()->setText(address);
        f.portInput()->setText(port);
        f.userInput()->setText(user);
        f.passwordInput()->setText(password);
    }
    // Also returns when the form refuses the input, so callers still have to check the rows or the
    // messages. A failed ASSERT in here leaves only this helper, not the test that called it.
    void saveAndWait(SshServerForm& f) {
        f.startSave();
        ASSERT_TRUE(processEventsUntil([&] { return !f.isSaving(); }));
    }
    // The click toggles the switch, so call this once per form, while key login is off. The common
    // keys load asynchronously; choosing one by name needs them to be there.
    void turnOnKeyLogin(SshServerForm& f) {
        f.keyLoginSwitch()->click();
        ASSERT_NE(f.keyField(), nullptr);
        ASSERT_TRUE(processEventsUntil([&] { return f.keyField()->hasLoadedKeys(); }));
    }
    // Each call overwrites the same file in the test's directory. The bytes are flushed when the
    // QFile closes at the end of the function, before the caller uses the path.
    QString writeFile(const QByteArray& bytes) {
        const QString path = dir.filePath("picked");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
};

TEST_F(ServerFormsTest, EmptyFieldsShowTheirMessagesAndWriteNothing) {
    for (const auto lang : {settings::Language::en, settings::Language::zh}) {
        // Set before form(), which takes its texts when the form is built.
        language = lang;
        SshServerForm& f = form();
        f.startSave();
        const QString required = lang == settings::Language::en ? "Field Required" : "此项不能为空";
        const QString passwordNote =
            lang == settings::Language::en ? "Required if there is no SSH key" : "若无SSH密钥，此项为必填项";
        // One entry per field, in form order: the fourth is the user's, the fifth the password's
        // and the last the public key's. The first stays empty because a server needs no name.
        EXPECT_EQ(f.fieldMessages(), (QStringList{"", required, required, required, passwordNote, ""}));
        // A field the user fills loses its message at once, not at the next Save.
        f.userInput()->setText("ops");
        f.passwordInput()->setText("pw");
        EXPECT_EQ(f.fieldMessages(), (QStringList{"", required, required, "", "", ""}));
        f.publicKeyInput()->setPlainText("not a key");
        f.startSave();
        EXPECT_EQ(f.fieldMessages().last(), lang == settings::Language::en ? "Invalid public key" : "公钥格式有误");
    }
    // Gives a write that was started by mistake time to land, since the checks below would
    // otherwise pass too early.
    engine::testing::processEventsFor();
    EXPECT_TRUE(serverRows().isEmpty());
    EXPECT_TRUE(store.entries.isEmpty());
}

TEST_F(ServerFormsTest, ANewServerIsSavedWithItsTypedPortAndKeyBlob) {
    SshServerForm& f = form();
    f.nameInput()->setText("box");
    fill(f, "10.0.0.5", "2222", "ops", "pw");
    // A whole public key line is typed here; the record read back below holds just its middle
    // part, the blob.
    f.publicKeyInput()->setPlainText("ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIOMqqnkVzrm0SdG6UOoqKLsabgH5C9okWi0dh2l9GKJl me@box");
    saveAndWait(f);
    ASSERT_EQ(serverRows().size(), 1);
    const db::SshServer row = serverRows().at(0);
    EXPECT_EQ(row.storageKey, "server_box_7");
    const SshServerSecrets record = engine::testing::runTask(secrets.readServerSecrets(row));
    EXPECT_EQ(record.port, 2222);
    EXPECT_EQ(record.user, "ops");
    EXPECT_EQ(record.password, std::optional<QString>("pw"));
    EXPECT_EQ(record.pubKey, std::optional<QString>("AAAAC3NzaC1lZDI1NTE5AAAAIOMqqnkVzrm0SdG6UOoqKLsabgH5C9okWi0dh2l9GKJl"));
    // The country is looked up apart from the save and may arrive after it, so it is polled. "US"
    // is the fixed answer of the fixture's lookup.
    EXPECT_TRUE(processEventsUntil([&] { return serverRows().at(0).country == std::optional<QString>("US"); }));
}

TEST_F(ServerFormsTest, EditingLoadsTheRecordAndAnAddressChangeDropsThePin) {
    const db::SshServer row = addServer("box", "10.0.0.5", {}, {.port = 2200, .user = "ops", .password = "pw", .pubKey = kPinned});
    SshServerForm& f = form(row);
    EXPECT_EQ(f.portInput()->text(), "2200");
    EXPECT_EQ(f.userInput()->text(), "ops");
    EXPECT_EQ(f.publicKeyInput()->toPlainText(), kPinned);
    // Only the address is edited. The pin loaded into the form belongs to the host at the old
    // address, so the save leaves it out while the port, 2200, is kept.
    f.addressInput()->setText("10.0.0.6");
    saveAndWait(f);
    const SshServerSecrets record = engine::testing::runTask(secrets.readServerSecrets(serverRows().at(0)));
    EXPECT_EQ(serverRows().at(0).address, "10.0.0.6");
    EXPECT_EQ(record.pubKey, std::nullopt);
    EXPECT_EQ(record.port, 2200);
}

// The fingerprint is the one ssh-keygen -l prints for the pinned key; Clear empties the pin, so
// the saved record has none and the next contact pins anew.
TEST_F(ServerFormsTest, ThePinShowsItsFingerprintAndClearingItLeavesNoPin) {
    const db::SshServer row = addServer("box", "10.0.0.5", {}, {.port = 2200, .user = "ops", .password = "pw", .pubKey = kPinned});
    SshServerForm& f = form(row);
    const QString fingerprint = "SHA256:+DiY3wvvV6TuJJhbpZisF/zLDA0zPMSvHdkr4UvCOqU";
    EXPECT_EQ(f.pinnedKeyFingerprint()->text(), "Pinned key: " + fingerprint);
    EXPECT_TRUE(f.pinnedKeyFingerprint()->isVisibleTo(&f));
    EXPECT_EQ(f.clearPinButton()->text(), "Clear");
    language = settings::Language::zh;
    // An open form changes its language in place: the words around the fingerprint change, the
    // fingerprint itself does not.
    f.retranslate(texts());
    EXPECT_EQ(f.pinnedKeyFingerprint()->text(), "固定的公钥: " + fingerprint);
    EXPECT_EQ(f.clearPinButton()->text(), "清除");

    f.clearPinButton()->click();
    EXPECT_TRUE(f.publicKeyInput()->toPlainText().isEmpty());
    EXPECT_FALSE(f.pinnedKeyFingerprint()->isVisibleTo(&f));
    EXPECT_FALSE(f.clearPinButton()->isVisibleTo(&f));
    saveAndWait(f);
    const SshServerSecrets record = engine::testing::runTask(secrets.readServerSecrets(serverRows().at(0)));
    EXPECT_FALSE(record.hasPinnedHostKey());
    EXPECT_EQ(record.port, 2200) << "the rest of the record stays";

    // A form for a new server has no pin to show, so the fingerprint and its button start hidden.
    SshServerForm& fresh = form();
    EXPECT_FALSE(fresh.pinnedKeyFingerprint()->isVisibleTo(&fresh));
    EXPECT_FALSE(fresh.clearPinButton()->isVisibleTo(&fresh));
}

TEST_F(ServerFormsTest, MissingSecretsOpenEmptyAfterALogLine) {
    db::SshServer row = addServer("box", "10.0.0.5");
    // The row stays in the table while its secrets are gone. Loading still has to end, or the wait
    // in form() fails.
    store.entries.clear();
    SshServerForm& f = form(row);
    EXPECT_TRUE(log.contains("Server not found: " + row.storageKey.toStdString()));
    EXPECT_EQ(f.portInput()->text(), "");
    EXPECT_EQ(f.passwordInput()->text(), "");
}

TEST_F(ServerFormsTest, KeyLoginWithNoCommonKeyChosenDoesNothing) {
    SshServerForm& f = form();
    // The empty password is meant: with key login on it is no reason to refuse the save, so the
    // missing common key is what stops it.
    fill(f, "10.0.0.5", "22", "ops", "");
    turnOnKeyLogin(f);
    f.keyField()->choose(SshKeyField::Source::global);
    saveAndWait(f);
    engine::testing::processEventsFor();
    EXPECT_TRUE(serverRows().isEmpty());
    // Six empty strings, one per field: the form stays silent rather than marking a field.
    EXPECT_EQ(f.fieldMessages(), QStringList(6));
    EXPECT_EQ(snackText(), "");
}

TEST_F(ServerFormsTest, ChoosingACommonKeyReplacesTheTypedKey) {
    engine::testing::runTask(records->addCommonKey("shared", QString(), {.sshKey = "common"}));
    SshServerForm& f = form();
    fill(f, "10.0.0.5", "22", "ops", "");
    turnOnKeyLogin(f);
    // A key is typed first so that the switch to the common keys has something to clear.
    f.keyField()->keyText()->setPlainText(servers::testing::testPrivateKeys().openSsh);
    EXPECT_EQ(f.keyField()->commonKeys().size(), 1);
    f.keyField()->choose(SshKeyField::Source::global);
    EXPECT_EQ(f.keyField()->keyText()->toPlainText(), "");
    ASSERT_TRUE(f.keyField()->chooseCommonKey("shared"));
    saveAndWait(f);
    ASSERT_EQ(serverRows().size(), 1);
    const db::SshServer row = serverRows().at(0);
    EXPECT_EQ(row.authMethod, db::AuthMethod::sshKey);
    const SshServerSecrets record = engine::testing::runTask(secrets.readServerSecrets(row));
    EXPECT_EQ(record.globalSshKeyName, std::optional<QString>("shared"));
    // The server's record keeps only the name of the common key. The key's content stays in the
    // common key's own record and is not copied.
    EXPECT_EQ(record.sshKey, std::nullopt);
    EXPECT_EQ(record.password, std::optional<QString>("")) << "key login keeps an empty password";
}

TEST_F(ServerFormsTest, AKeyFileFillsTheKeyTextOnlyWhenItIsUtf8) {
    SshServerForm& f = form();
    turnOnKeyLogin(f);
    QPlainTextEdit& key = *f.keyField()->keyText();
    key.setPlainText("typed");
    struct Case {
        const char* name;
        std::optional<QByteArray> file;
        QString expected;
    };
    // The cases share one key text, so their order counts: the first two must leave "typed" in
    // place, and the last one replaces it. The byte 0xFF never occurs in UTF-8, which makes the
    // first file invalid.
    const std::vector<Case> cases = {
        {"not utf-8", QByteArray("\xff\xfe\x01", 3), "typed"},
        {"cancelled", std::nullopt, "typed"},
        {"utf-8", QByteArray("-----BEGIN KEY-----\n"), "-----BEGIN KEY-----\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty pick stands for a dialog the user cancelled.
        picker.nextPick = c.file ? std::optional<QString>(writeFile(*c.file)) : std::nullopt;
        const int before = picker.picks;
        f.keyField()->fileButton()->click();
        ASSERT_TRUE(processEventsUntil([&] { return picker.picks == before + 1; }));
        // The pick is counted before its file has been read into the field. Two of the cases
        // change nothing that could be polled, so the events are simply run for a while.
        engine::testing::processEventsFor();
        EXPECT_EQ(key.toPlainText(), c.expected);
    }
}

TEST_F(ServerFormsTest, CommonKeyFormChecksNameAndContent) {
    CommonSshKeyForm f(picker, texts());
    // validate() gives no input while a field is wrong and leaves the reasons in fieldMessages().
    // Here the first entry is the name's and the third the key text's.
    EXPECT_EQ(f.validate(), std::nullopt);
    EXPECT_EQ(f.fieldMessages(),
              (QStringList{"Field Required", "", "At least one of SSH Key Content or SSH Key File Path is required", ""}));
    f.nameInput()->setText("shared");
    f.keyText()->setPlainText("hello world");
    EXPECT_EQ(f.validate(), std::nullopt);
    EXPECT_EQ(f.fieldMessages(), (QStringList{"", "", "Not a valid private key", ""}));
    const QString key = servers::testing::testPrivateKeys().pkcs8;
    f.keyText()->setPlainText(key);
    // With every check passed the typed values come back as one input, the key text unchanged.
    EXPECT_EQ(f.validate(), (CommonSshKeyInput{"shared", "", key, "", ""}));
}

// A key text that is no private key is refused under its field, in either language, and
// nothing is saved; a key of any form the core reads is saved.
TEST_F(ServerFormsTest, AServerKeyThatIsNoPrivateKeyIsRefusedAtSave) {
    for (const auto lang : {settings::Language::en, settings::Language::zh}) {
        language = lang;
        SshServerForm& f = form();
        f.nameInput()->setText("box");
        fill(f, "10.0.0.5", "22", "ops", "");
        turnOnKeyLogin(f);
        f.keyField()->keyText()->setPlainText("hello world");
        saveAndWait(f);
        EXPECT_EQ(f.keyField()->keyTextMessage(), lang == settings::Language::en ? "Not a valid private key" : "不是有效的私钥");
        EXPECT_TRUE(serverRows().isEmpty());
    }
    SshServerForm& f = form();
    f.nameInput()->setText("box");
    fill(f, "10.0.0.5", "22", "ops", "");
    turnOnKeyLogin(f);
    // An encrypted key is accepted when its passphrase is typed beside it.
    f.keyField()->keyText()->setPlainText(servers::testing::testPrivateKeys().encryptedPem);
    f.keyField()->passphrase()->setText("passw0rd");
    saveAndWait(f);
    EXPECT_EQ(f.keyField()->keyTextMessage(), "");
    // Exactly one row: the two refused forms above, with the same name and address, added none.
    EXPECT_EQ(serverRows().size(), 1);
}

TEST_F(ServerFormsTest, AddingATakenKeyNameSaysSoAndKeepsTheOtherSecret) {
    engine::testing::runTask(records->addCommonKey("shared", QString(), {.sshKey = "first"}));
    SshKeyList list(services(), texts());
    ASSERT_TRUE(processEventsUntil([&] { return list.keys().size() == 1; }));
    list.addButton()->click();
    CommonSshKeyForm* f = nullptr;
    // The editor opens some time after the click, so the condition both looks for the form and
    // keeps the pointer once it is found.
    ASSERT_TRUE(processEventsUntil([&] { return (f = window.findChild<CommonSshKeyForm*>()) != nullptr; }));
    f->nameInput()->setText("shared");
    f->keyText()->setPlainText(servers::testing::testPrivateKeys().ecPem);
    QDialog* dialog = window.findChild<QDialog*>("editorDialog");
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QPushButton*>("editorSave")->click();
    ASSERT_TRUE(processEventsUntil([&] { return !snackText().isEmpty(); }));
    EXPECT_EQ(snackText(), "Failed to add SSH key because there is a key with the same name");
    // The refused add must not touch the secret stored under the shared name; a write before the
    // name check would leave the new key here.
    EXPECT_EQ(engine::testing::runTask(secrets.readCommonKey("shared"))->sshKey, std::optional<QString>("first"));

    // Deleting takes the stored secret along with the list entry.
    list.deleteActionOf("shared")->trigger();
    ASSERT_TRUE(processEventsUntil([&] { return list.keys().isEmpty(); }));
    EXPECT_EQ(engine::testing::runTask(secrets.readCommonKey("shared")), std::nullopt);
}

} // namespace
