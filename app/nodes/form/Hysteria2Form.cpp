/*
 * Edits a Hysteria2 client config in place: the constructor turns the message into texts, and
 * validate() parses them back into the same message. Checking and writing are one step, so typed
 * values reach the message only once validate() has run. Fields that pass are written even when
 * others fail, so the message holds all the typed values only if the returned errors are empty.
 */
#include "Hysteria2Form.h"

#include "FormTexts.h"
#include "NumberText.h"
#include "Validators.h"

namespace nodes {
namespace {

using x::proxy::BandwidthConfig;
using x::proxy::QuicConfig;

constexpr std::uint64_t kMebibyte = 1048576;

// One receive window, which the message can hold in mebibytes or in bytes. The member pointers let
// one loop read and write all four windows; the key names the field in the errors.
struct WindowFields {
    const char* key;
    std::uint32_t (QuicConfig::*mebibytes)() const;
    void (QuicConfig::*setMebibytes)(std::uint32_t);
    std::uint64_t (QuicConfig::*bytes)() const;
    void (QuicConfig::*setBytes)(std::uint64_t);
};

// In the order of Hysteria2Form::Window.
constexpr std::array<WindowFields, 4> kWindows{{
    {"initialStreamReceiveWindow", &QuicConfig::initialstreamreceivewindow,
     &QuicConfig::set_initialstreamreceivewindow, &QuicConfig::initialstreamreceivewindowbytes,
     &QuicConfig::set_initialstreamreceivewindowbytes},
    {"maxStreamReceiveWindow", &QuicConfig::maxstreamreceivewindow, &QuicConfig::set_maxstreamreceivewindow,
     &QuicConfig::maxstreamreceivewindowbytes, &QuicConfig::set_maxstreamreceivewindowbytes},
    {"initialConnectionReceiveWindow", &QuicConfig::initialconnectionreceivewindow,
     &QuicConfig::set_initialconnectionreceivewindow, &QuicConfig::initialconnectionreceivewindowbytes,
     &QuicConfig::set_initialconnectionreceivewindowbytes},
    {"maxConnectionReceiveWindow", &QuicConfig::maxconnectionreceivewindow,
     &QuicConfig::set_maxconnectionreceivewindow, &QuicConfig::maxconnectionreceivewindowbytes,
     &QuicConfig::set_maxconnectionreceivewindowbytes},
}};

// The text is always in bytes. A mebibyte value other than 0 wins over the byte field: 8 shows as
// 8388608. Widening before the multiplication matters, as 4096 mebibytes are 4294967296 bytes, one
// more than 32 bits can hold.
QString windowText(const QuicConfig& quic, const WindowFields& fields) {
    const std::uint32_t mebibytes = (quic.*fields.mebibytes)();
    return QString::number(mebibytes != 0 ? std::uint64_t{mebibytes} * kMebibyte : (quic.*fields.bytes)());
}

// An empty text is 0 and passes; otherwise a number from low to high, or the message.
std::optional<QString> checkSeconds(const QString& text, qint64 low, qint64 high, const QString& outOfRange,
                                    std::uint32_t& value, const settings::AppLocalizations& texts) {
    // Reset first because the caller reuses one variable for both timeouts; without this an empty
    // keep-alive would take over the idle timeout just parsed.
    value = 0;
    if (text.isEmpty()) return std::nullopt;
    const auto number = core::parseInteger(text);
    if (!number) return formtexts::invalidNumber(texts);
    // Compared as a signed 64-bit number before narrowing, so -1 or 4294967300 is refused and
    // cannot wrap into the range.
    if (*number < low || *number > high) return outOfRange;
    value = static_cast<std::uint32_t>(*number);
    return std::nullopt;
}

} // namespace

Hysteria2Form::Hysteria2Form(x::proxy::Hysteria2ClientConfig& message)
    : m_message(message), m_password(QString::fromStdString(message.auth())),
      m_maxIdleTimeout(QString::number(message.quic().maxidletimeout())),
      m_keepAlivePeriod(QString::number(message.quic().keepaliveperiod())),
      m_tx(numberOrEmpty(std::uint64_t{message.bandwidth().maxtx()})),
      m_rx(numberOrEmpty(std::uint64_t{message.bandwidth().maxrx()})),
      m_salamanderPassword(QString::fromStdString(message.obfs().salamander().password())),
      m_tls(*message.mutable_tlsconfig(), false) {
    for (std::size_t i = 0; i < kWindows.size(); ++i) m_windows[i] = windowText(message.quic(), kWindows[i]);
}

FieldErrors Hysteria2Form::validate(const settings::AppLocalizations& texts) {
    FieldErrors errors;
    // The password is stored without a check, also when empty.
    m_message.set_auth(m_password.toStdString());
    QuicConfig& quic = *m_message.mutable_quic();
    for (std::size_t i = 0; i < kWindows.size(); ++i) {
        // An empty window counts as 0. A parsed value goes to the byte field and the mebibyte
        // field is zeroed, because windowText prefers mebibytes: with 8 left there, a typed 1000
        // would come back as 8388608. A text that fails leaves both stored fields alone.
        const auto bytes = m_windows[i].isEmpty() ? std::optional<std::uint64_t>(0) : uint64Value(m_windows[i]);
        if (!bytes) {
            errors.add(QString::fromLatin1(kWindows[i].key), formtexts::invalidNumber(texts));
            continue;
        }
        (quic.*kWindows[i].setBytes)(*bytes);
        (quic.*kWindows[i].setMebibytes)(0);
    }
    std::uint32_t seconds = 0;
    if (const auto error = checkSeconds(m_maxIdleTimeout, 4, 120, formtexts::idleTimeoutRange(texts), seconds, texts))
        errors.add(QStringLiteral("maxIdleTimeout"), *error);
    else quic.set_maxidletimeout(seconds);
    if (const auto error = checkSeconds(m_keepAlivePeriod, 2, 60, formtexts::keepAliveRange(texts), seconds, texts))
        errors.add(QStringLiteral("keepAlivePeriod"), *error);
    else quic.set_keepaliveperiod(seconds);
    const auto writeLimit = [&](const QString& text, const QString& key, int fieldNumber,
                                void (BandwidthConfig::*set)(std::uint32_t)) {
        // An empty limit means 0 and still goes through writeBandwidth, so clearing a stored limit
        // of 50 really writes 0.
        const auto value =
            text.isEmpty() ? std::optional<std::uint32_t>(0) : uint32FieldValue(m_message.bandwidth(), fieldNumber, text);
        if (value) writeBandwidth(set, *value);
        else errors.add(key, formtexts::invalidNumber(texts));
    };
    writeLimit(m_tx, QStringLiteral("tx"), BandwidthConfig::kMaxTxFieldNumber, &BandwidthConfig::set_maxtx);
    writeLimit(m_rx, QStringLiteral("rx"), BandwidthConfig::kMaxRxFieldNumber, &BandwidthConfig::set_maxrx);
    writeSalamander();
    errors.addAll(QStringLiteral("tls"), m_tls.validate(texts));
    return errors;
}

// A node stored without limits or obfuscation stays without them while nothing is typed.
void Hysteria2Form::writeBandwidth(void (BandwidthConfig::*set)(std::uint32_t), std::uint32_t value) {
    // Getting the mutable part creates it, hence the test before the call. Once a tx of 100 has
    // created it, an rx of 0 is written too.
    if (value != 0 || m_message.has_bandwidth()) (m_message.mutable_bandwidth()->*set)(value);
}

void Hysteria2Form::writeSalamander() {
    // Clearing the password of a stored salamander part keeps the part and empties its password.
    if (!m_salamanderPassword.isEmpty() || m_message.obfs().has_salamander())
        m_message.mutable_obfs()->mutable_salamander()->set_password(m_salamanderPassword.toStdString());
}

} // namespace nodes
