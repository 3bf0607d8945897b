/*
 * Lays out the rows for TLS and Reality settings, each edit being written at once into the form.
 * The TLS rows depend on the form's state when they are built: the next-protocol row may be
 * absent, and the root certificate is either an editable text or a read-only note with a button to
 * clear it. Of the callbacks here, only that button's rebuilds the rows.
 */
#include "FieldRows.h"
#include "FormPartViews.h"

#include "RealitySecurityForm.h"
#include "TlsSecurityForm.h"

#include <QPlainTextEdit>

namespace nodes {

void buildTlsPart(const FieldRows& rows, TlsSecurityForm& form) {
    rows.text(QStringLiteral("serverName"), rows.texts().text(QStringLiteral("服务器名称"), QStringLiteral("Server Name")), form.serverName(),
              [&form](const QString& t) { form.setServerName(t); });
    if (form.showsNextProtocol()) {
        TextOptions options;
        options.hint = QStringLiteral("http/1.1,h2");
        rows.text(QStringLiteral("nextProtocol"), rows.texts().text(QStringLiteral("下一协议"), QStringLiteral("Next Protocol")), form.nextProtocol(),
                  [&form](const QString& t) { form.setNextProtocol(t); }, options);
    }
    if (form.isRootCaBinary()) {
        // The stored bytes are not text: shown as a note, kept unless the field is cleared.
        auto* note = rows.multiLine(QStringLiteral("rootCa"), rows.texts().text(QStringLiteral("根证书"), QStringLiteral("Root CA")), form.rootCaNote(rows.texts()),
                                    [](const QString&) {});
        // The note's own callback is empty as well, so its wording can never be written into the
        // model as a certificate.
        note->setReadOnly(true);
        // rows is captured by value: callers such as buildHysteria2Part pass a temporary, which is
        // gone before the button can be clicked. The form is captured by reference and has to stay
        // alive.
        rows.button(QStringLiteral("rootCaClear"), rows.texts().text(QStringLiteral("清除"), QStringLiteral("Clear")),
                    [&form, rows] {
                        // Cleared before the rebuild, because the rebuild asks isRootCaBinary
                        // again to choose between the note and the editable field.
                        form.setRootCa(QString());
                        rows.rebuild();
                    });
    } else {
        rows.multiLine(QStringLiteral("rootCa"), rows.texts().text(QStringLiteral("根证书"), QStringLiteral("Root CA")), form.rootCa(),
                       [&form](const QString& t) { form.setRootCa(t); });
    }
    rows.multiLine(QStringLiteral("sha256"), QStringLiteral("SHA256"), form.sha256(),
                   [&form](const QString& t) { form.setSha256(t); });
    rows.text(QStringLiteral("fingerprint"), QStringLiteral("Fingerprint"), form.fingerprint(),
              [&form](const QString& t) { form.setFingerprint(t); });
    rows.toggle(QStringLiteral("allowInsecure"), QStringLiteral("Allow Insecure"), form.allowsInsecure(),
                [&form](bool on) { form.setAllowInsecure(on); });
}

// The keys serverName and fingerprint are also used by buildTlsPart; buildDownloadSettings keeps
// the two sets apart by building them under separate parts, tls and reality. No row here depends
// on another, so no edit needs a rebuild.
void buildRealityPart(const FieldRows& rows, RealitySecurityForm& form) {
    rows.text(QStringLiteral("serverName"), rows.texts().text(QStringLiteral("服务器名称"), QStringLiteral("Server Name")), form.serverName(),
              [&form](const QString& t) { form.setServerName(t); });
    rows.text(QStringLiteral("fingerprint"), QStringLiteral("Fingerprint"), form.fingerprint(),
              [&form](const QString& t) { form.setFingerprint(t); });
    rows.multiLine(QStringLiteral("publicKey"), QStringLiteral("Public Key"), form.publicKey(),
                   [&form](const QString& t) { form.setPublicKey(t); });
    rows.text(QStringLiteral("shortId"), QStringLiteral("Short ID"), form.shortId(),
              [&form](const QString& t) { form.setShortId(t); });
    rows.text(QStringLiteral("spiderX"), QStringLiteral("SpiderX"), form.spiderX(),
              [&form](const QString& t) { form.setSpiderX(t); });
}

} // namespace nodes
