/*
 * Translates between a TLS message and the texts a user edits: protocols become a comma-separated
 * list, a certificate becomes text and a pin becomes hex. The constructor reads the message and
 * remembers the index of the certificate and pin it shows; validate() writes the texts back to
 * those same entries. Each field is handled by itself, so an invalid one keeps its old value in
 * the message while the others are still written. The indexes assume that nobody else reorders the
 * two lists meanwhile.
 */
#include "TlsSecurityForm.h"

#include "FieldChecks.h"
#include "FormTexts.h"
#include "Utf8.h"

#include "x/tls/tls.pb.h"

#include <QByteArray>

namespace nodes {
namespace {

// The certificate the Root CA field edits: the first one given inline. One given only by a
// file path has no bytes to show, and is kept.
int shownRootCaIndex(const x::tls::TlsConfig& message) {
    for (int i = 0; i < message.rootcas_size(); ++i) {
        if (!message.rootcas(i).certificate().empty()) return i;
    }
    return -1;
}

QString fromStd(const std::string& text) { return QString::fromStdString(text); }

} // namespace

TlsSecurityForm::TlsSecurityForm(x::tls::TlsConfig& message, bool showsNextProtocol)
    : m_message(message), m_showsNextProtocol(showsNextProtocol), m_serverName(fromStd(message.servername())),
      m_fingerprint(fromStd(message.imitate())) {
    QStringList protocols;
    for (const std::string& protocol : message.nextprotocol()) protocols << fromStd(protocol);
    // Two entries "h2" and "http/1.1" are shown as "h2,http/1.1".
    m_nextProtocol = protocols.join(QLatin1Char(','));
    m_rootCaIndex = shownRootCaIndex(message);
    if (m_rootCaIndex >= 0) {
        const std::string& bytes = message.rootcas(m_rootCaIndex).certificate();
        // The text stays empty for binary bytes, and this flag is what tells that state from a
        // field the user has emptied.
        m_isRootCaBinary = !core_api::isValidUtf8(bytes);
        if (!m_isRootCaBinary) m_rootCa = fromStd(bytes);
    }
    if (message.pinnedpeercertificatechainsha256_size() > 0) {
        m_pinIndex = 0;
        const std::string& pin = message.pinnedpeercertificatechainsha256(0);
        // The message holds raw bytes, two hex digits each: a byte of value 171 is shown as "ab".
        m_sha256 = QString::fromLatin1(QByteArray(pin.data(), static_cast<qsizetype>(pin.size())).toHex());
    }
}

void TlsSecurityForm::setRootCa(QString text) {
    m_rootCa = std::move(text);
    // Cleared even for an empty text, so that the next writeRootCa() removes the binary entry
    // instead of keeping it.
    m_isRootCaBinary = false;
}

QString TlsSecurityForm::rootCaNote(const settings::AppLocalizations& texts) const {
    return m_isRootCaBinary ? formtexts::binaryRootCaNote(texts) : QString();
}

bool TlsSecurityForm::allowsInsecure() const { return m_message.allowinsecure(); }
void TlsSecurityForm::setAllowInsecure(bool on) { m_message.set_allowinsecure(on); }

FieldErrors TlsSecurityForm::validate(const settings::AppLocalizations& texts) {
    FieldErrors errors;
    m_message.set_servername(m_serverName.toStdString());
    if (m_showsNextProtocol) {
        if (m_nextProtocol.isEmpty()) {
            m_message.clear_nextprotocol();
        } else if (const auto protocols = nextProtocolsOf(m_nextProtocol)) {
            // The list is cleared only after the text has parsed, so a refused text leaves the
            // stored protocols as they were.
            m_message.clear_nextprotocol();
            for (const QString& protocol : *protocols) m_message.add_nextprotocol(protocol.toStdString());
        } else {
            errors.add(QStringLiteral("nextProtocol"), formtexts::invalid(texts));
        }
    }
    writeRootCa();
    // The check comes before the conversion because QByteArray::fromHex() skips characters that
    // are not hex digits and would silently produce a different pin.
    if (m_sha256.isEmpty() || isHexText(m_sha256)) writeSha256(m_sha256);
    else errors.add(QStringLiteral("sha256"), formtexts::invalid(texts));
    m_message.set_imitate(m_fingerprint.toStdString());
    return errors;
}

void TlsSecurityForm::writeRootCa() {
    // The bytes cannot be represented in m_rootCa, and writing the empty text would remove the
    // certificate.
    if (m_isRootCaBinary) return;
    auto* rootCas = m_message.mutable_rootcas();
    if (m_rootCa.isEmpty()) {
        if (m_rootCaIndex >= 0) rootCas->erase(rootCas->begin() + m_rootCaIndex);
        // Later entries move down on erase, so keeping the old index would make a second
        // validation remove the next certificate.
        m_rootCaIndex = -1;
        return;
    }
    if (m_rootCaIndex < 0) {
        rootCas->Add();
        // With two certificates already in the list, the added one gets index 2, and later
        // validations update it rather than adding another.
        m_rootCaIndex = rootCas->size() - 1;
    }
    rootCas->Mutable(m_rootCaIndex)->set_certificate(m_rootCa.toStdString());
}

// Follows the same index rules as writeRootCa(), and expects text that is empty or already checked
// as hex.
void TlsSecurityForm::writeSha256(const QString& text) {
    auto* pins = m_message.mutable_pinnedpeercertificatechainsha256();
    if (text.isEmpty()) {
        if (m_pinIndex >= 0) pins->erase(pins->begin() + m_pinIndex);
        m_pinIndex = -1;
        return;
    }
    if (m_pinIndex < 0) {
        pins->Add();
        m_pinIndex = pins->size() - 1;
    }
    const QByteArray bytes = QByteArray::fromHex(text.toLatin1());
    pins->Mutable(m_pinIndex)->assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace nodes
