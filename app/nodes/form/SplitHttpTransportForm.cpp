/*
 * Edits a private copy of a stored SplitHttp message through texts, ranges and a mode, then builds
 * a new message from that copy plus the edits. The constructor fills the fields, selectMode()
 * decides which mode-dependent parts are shown, validate() collects errors under prefixed keys,
 * and build() or buildInto() produces the result. The nested download form exists only while the
 * mode shows it. Call validate() before building, since it also commits the pending header entry.
 */
#include "SplitHttpTransportForm.h"

#include "DownloadSettingsForm.h"
#include "FormTexts.h"
#include "NumberText.h"

#include "x/handler.pb.h"

namespace nodes {
namespace {

using x::transport::protocols::splithttp::RangeConfig;
using x::transport::protocols::splithttp::XmuxConfig;

constexpr QLatin1String kAuto("auto");
constexpr QLatin1String kPacketUp("packet-up");
constexpr QLatin1String kStreamOne("stream-one");
constexpr QLatin1String kStreamUp("stream-up");

// Reading an unset protobuf submessage yields a default instance, so a null pointer is needed to
// tell an unset range from one holding zeros.
const RangeConfig* storedRange(bool isStored, const RangeConfig& range) { return isStored ? &range : nullptr; }

// Protobuf maps have no defined iteration order; the QMap gives the headers a stable order sorted
// by name.
QMap<QString, QString> headersOf(const SplitHttpTransportForm::Config& config) {
    QMap<QString, QString> headers;
    for (const auto& [name, value] : config.headers())
        headers.insert(QString::fromStdString(name), QString::fromStdString(value));
    return headers;
}

} // namespace

// The fields below read m_initial rather than the parameter, which may be null. This works because
// m_initial is declared first in the class and members are initialised in declaration order.
SplitHttpTransportForm::SplitHttpTransportForm(const Config* initial, bool isDownloadPart)
    : m_initial(initial != nullptr ? *initial : Config()), m_hasInitial(initial != nullptr),
      m_isDownloadPart(isDownloadPart), m_host(QString::fromStdString(m_initial.host())),
      m_path(QString::fromStdString(m_initial.path())), m_headers(headersOf(m_initial)),
      m_xPaddingBytes(storedRange(m_initial.has_xpaddingbytes(), m_initial.xpaddingbytes())), m_mode(kAuto),
      m_scMaxEachPostBytes(storedRange(m_initial.has_scmaxeachpostbytes(), m_initial.scmaxeachpostbytes()),
                           kMinMaxEachPostBytes),
      m_scMinPostsIntervalMs(storedRange(m_initial.has_scminpostsintervalms(), m_initial.scminpostsintervalms())),
      m_noGrpcHeader(m_initial.nogrpcheader()),
      m_maxConcurrency(storedRange(m_initial.xmux().has_maxconcurrency(), m_initial.xmux().maxconcurrency())),
      m_maxConnections(storedRange(m_initial.xmux().has_maxconnections(), m_initial.xmux().maxconnections())),
      m_cMaxReuseTimes(storedRange(m_initial.xmux().has_cmaxreusetimes(), m_initial.xmux().cmaxreusetimes())),
      m_hMaxRequestTimes(storedRange(m_initial.xmux().has_hmaxrequesttimes(), m_initial.xmux().hmaxrequesttimes())),
      m_hMaxReusableSecs(storedRange(m_initial.xmux().has_hmaxreusablesecs(), m_initial.xmux().hmaxreusablesecs())),
      m_hKeepAlivePeriod(numberOrEmpty(std::int64_t{m_initial.xmux().hkeepaliveperiod()})) {
    const QString stored = QString::fromStdString(m_initial.mode());
    // A download part, or an empty stored mode, leaves m_mode at "auto". The stored value itself
    // remains in m_initial, where build() looks at it again.
    if (!m_isDownloadPart && !stored.isEmpty()) {
        m_mode = stored;
        // Remembered apart from m_mode so that the stored mode stays selectable after the user has
        // switched to another one.
        if (!QStringList{kAuto, kPacketUp, kStreamOne, kStreamUp}.contains(stored)) m_unknownStoredMode = stored;
    }
    showOrDropDownloadSettings();
}

SplitHttpTransportForm::~SplitHttpTransportForm() = default;

QStringList SplitHttpTransportForm::modeChoices() const {
    QStringList choices{kAuto, kPacketUp, kStreamOne, kStreamUp};
    if (!m_unknownStoredMode.isEmpty()) choices << m_unknownStoredMode;
    return choices;
}

// Returns false and changes nothing for a download part or a mode that is not among the choices.
bool SplitHttpTransportForm::selectMode(const QString& mode) {
    if (m_isDownloadPart || !modeChoices().contains(mode)) return false;
    m_mode = mode;
    // Has to follow the assignment, because the visibility test reads m_mode.
    showOrDropDownloadSettings();
    return true;
}

// A mode this form does not know shows everything, so nothing stored is dropped for it.
bool SplitHttpTransportForm::showsPostRanges() const {
    return !m_isDownloadPart && m_mode != kStreamOne && m_mode != kStreamUp;
}

// True for "auto", "stream-one", "stream-up" and an unknown stored mode, unless this is a download
// part.
bool SplitHttpTransportForm::showsNoGrpcHeader() const { return !m_isDownloadPart && m_mode != kPacketUp; }

// True for "auto", "stream-up" and an unknown stored mode. A download part never shows them, which
// also stops download forms from nesting further.
bool SplitHttpTransportForm::showsDownloadSettings() const {
    return !m_isDownloadPart && m_mode != kPacketUp && m_mode != kStreamOne;
}

// Going from "auto" to "stream-up" keeps the existing download form and its edits. Going through
// "packet-up" destroys it, so returning to "auto" starts again from the stored settings, and
// pointers taken from downloadSettings() before that are dangling.
void SplitHttpTransportForm::showOrDropDownloadSettings() {
    if (!showsDownloadSettings()) {
        m_download.reset();
    } else if (!m_download) {
        const auto* stored = m_initial.has_downloadsettings() ? &m_initial.downloadsettings() : nullptr;
        m_download = std::make_unique<DownloadSettingsForm>(stored);
    }
}

FieldErrors SplitHttpTransportForm::validate(const settings::AppLocalizations& texts) {
    FieldErrors errors;
    // build() is const and reads only headers(), so an entry still being typed has to be committed
    // here first.
    m_headers.commitPendingEntry();
    errors.addAll(QStringLiteral("xPaddingBytes"), m_xPaddingBytes.validate(texts));
    if (showsPostRanges()) {
        errors.addAll(QStringLiteral("scMaxEachPostBytes"), m_scMaxEachPostBytes.validate(texts));
        errors.addAll(QStringLiteral("scMinPostsIntervalMs"), m_scMinPostsIntervalMs.validate(texts));
    }
    // Uses the same condition as build(), so download settings that would not be saved cannot
    // block the form with errors.
    if (m_download && m_download->isInUse()) errors.addAll(QStringLiteral("download"), m_download->validate(texts));
    // The xmux fields are checked only while they are on screen, so an error is not reported for a
    // field the user cannot see.
    if (m_isXmuxShown) {
        errors.addAll(QStringLiteral("maxConcurrency"), m_maxConcurrency.validate(texts));
        errors.addAll(QStringLiteral("maxConnections"), m_maxConnections.validate(texts));
        errors.addAll(QStringLiteral("cMaxReuseTimes"), m_cMaxReuseTimes.validate(texts));
        errors.addAll(QStringLiteral("hMaxRequestTimes"), m_hMaxRequestTimes.validate(texts));
        errors.addAll(QStringLiteral("hMaxReusableSecs"), m_hMaxReusableSecs.validate(texts));
        // An empty text is accepted and becomes 0 in buildXmux().
        if (!m_hKeepAlivePeriod.isEmpty() && !int64Value(m_hKeepAlivePeriod))
            errors.add(QStringLiteral("hKeepAlivePeriod"), formtexts::notAnInteger(texts));
    }
    return errors;
}

XmuxConfig SplitHttpTransportForm::buildXmux() const {
    // Starting from the stored message keeps the xmux fields that have no input in this form.
    XmuxConfig xmux = m_initial.xmux();
    putRange(m_maxConcurrency, xmux, &XmuxConfig::mutable_maxconcurrency, &XmuxConfig::clear_maxconcurrency);
    putRange(m_maxConnections, xmux, &XmuxConfig::mutable_maxconnections, &XmuxConfig::clear_maxconnections);
    putRange(m_cMaxReuseTimes, xmux, &XmuxConfig::mutable_cmaxreusetimes, &XmuxConfig::clear_cmaxreusetimes);
    putRange(m_hMaxRequestTimes, xmux, &XmuxConfig::mutable_hmaxrequesttimes, &XmuxConfig::clear_hmaxrequesttimes);
    putRange(m_hMaxReusableSecs, xmux, &XmuxConfig::mutable_hmaxreusablesecs, &XmuxConfig::clear_hmaxreusablesecs);
    if (m_hKeepAlivePeriod.isEmpty()) xmux.set_hkeepaliveperiod(0);
    else if (const auto period = int64Value(m_hKeepAlivePeriod)) xmux.set_hkeepaliveperiod(*period);
    return xmux;
}

SplitHttpTransportForm::Config SplitHttpTransportForm::build() const {
    Config built = m_initial;
    built.set_host(m_host.toStdString());
    built.set_path(m_path.toStdString());
    // An empty stored mode reads as auto; it stays empty while auto is kept. A download part
    // shows no mode and keeps the stored one.
    const bool keepsStoredMode = m_hasInitial && (m_isDownloadPart || (m_initial.mode().empty() && m_mode == kAuto));
    // A new form writes "auto" even as a download part, because m_hasInitial is false there. A
    // stored empty mode switched to "stream-up" is written as "stream-up".
    if (!keepsStoredMode) built.set_mode(m_mode.toStdString());
    // Assigning to the map only adds or overwrites entries, so headers the user removed would
    // survive from the copy without this.
    built.clear_headers();
    for (auto it = m_headers.headers().cbegin(); it != m_headers.headers().cend(); ++it)
        (*built.mutable_headers())[it.key().toStdString()] = it.value().toStdString();
    putRange(m_xPaddingBytes, built, &Config::mutable_xpaddingbytes, &Config::clear_xpaddingbytes);
    putRange(m_scMaxEachPostBytes, built, &Config::mutable_scmaxeachpostbytes, &Config::clear_scmaxeachpostbytes);
    putRange(m_scMinPostsIntervalMs, built, &Config::mutable_scminpostsintervalms, &Config::clear_scminpostsintervalms);
    built.set_nogrpcheader(m_noGrpcHeader);
    const XmuxConfig xmux = buildXmux();
    // Calling mutable_xmux() marks the part as present. The size test avoids that for a node
    // stored without xmux whose fields are all still at their defaults, as their serialized size
    // is 0.
    if (m_initial.has_xmux() || xmux.ByteSizeLong() > 0) *built.mutable_xmux() = xmux;
    // In a download part, nested download settings are not editable and stay as copied from
    // m_initial.
    if (!m_isDownloadPart) {
        if (m_download && m_download->isInUse()) *built.mutable_downloadsettings() = m_download->build();
        else built.clear_downloadsettings();
    }
    return built;
}

void SplitHttpTransportForm::buildInto(x::TransportConfig& transport) const {
    *transport.mutable_splithttp() = build();
}

} // namespace nodes
