#pragma once

#include "HeadersTransportForm.h"
#include "RangeField.h"
#include "TransportSubForm.h"

#include "x/transport/protocols/splithttp/splithttp.pb.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace nodes {

class DownloadSettingsForm;

// XHTTP. As the stream's transport it shows the mode and what depends on it; as the transport
// of download settings (a download part) it shows neither and keeps the stored mode. Unset
// ranges stay unset, and fields it does not show stay as stored.
// Field keys: "xPaddingBytes.from" and ".to" (likewise "scMaxEachPostBytes", "scMinPostsIntervalMs",
// "maxConcurrency", "maxConnections", "cMaxReuseTimes", "hMaxRequestTimes", "hMaxReusableSecs"),
// "hKeepAlivePeriod", "download." followed by the download settings' keys.
class SplitHttpTransportForm final : public TransportSubForm {
public:
    using Config = x::transport::protocols::splithttp::SplitHttpConfig;

    static constexpr qint32 kMinMaxEachPostBytes = 1988;

    // `initial` is null for a new node.
    SplitHttpTransportForm(const Config* initial, bool isDownloadPart);
    ~SplitHttpTransportForm() override;
    SplitHttpTransportForm(const SplitHttpTransportForm&) = delete;
    SplitHttpTransportForm& operator=(const SplitHttpTransportForm&) = delete;

    bool isDownloadPart() const { return m_isDownloadPart; }

    const QString& host() const { return m_host; }
    void setHost(QString text) { m_host = std::move(text); }
    const QString& path() const { return m_path; }
    void setPath(QString text) { m_path = std::move(text); }
    HeadersTransportForm& headers() { return m_headers; }
    RangeField& xPaddingBytes() { return m_xPaddingBytes; }

    // The four modes, and a stored mode this form does not know as a fifth entry.
    QStringList modeChoices() const;
    const QString& mode() const { return m_mode; }
    bool selectMode(const QString& mode);
    bool showsPostRanges() const;
    bool showsNoGrpcHeader() const;
    bool showsDownloadSettings() const;

    RangeField& scMaxEachPostBytes() { return m_scMaxEachPostBytes; }
    RangeField& scMinPostsIntervalMs() { return m_scMinPostsIntervalMs; }
    bool hasNoGrpcHeader() const { return m_noGrpcHeader; }
    void setNoGrpcHeader(bool on) { m_noGrpcHeader = on; }
    // On screen while showsDownloadSettings(); made again from the stored settings each time.
    DownloadSettingsForm* downloadSettings() { return m_download.get(); }

    bool isXmuxShown() const { return m_isXmuxShown; }
    void setXmuxShown(bool shown) { m_isXmuxShown = shown; }
    RangeField& maxConcurrency() { return m_maxConcurrency; }
    RangeField& maxConnections() { return m_maxConnections; }
    RangeField& cMaxReuseTimes() { return m_cMaxReuseTimes; }
    RangeField& hMaxRequestTimes() { return m_hMaxRequestTimes; }
    RangeField& hMaxReusableSecs() { return m_hMaxReusableSecs; }
    const QString& hKeepAlivePeriod() const { return m_hKeepAlivePeriod; }
    void setHKeepAlivePeriod(QString text) { m_hKeepAlivePeriod = std::move(text); }

    FieldErrors validate(const settings::AppLocalizations& texts) override;
    Config build() const;
    void buildInto(x::TransportConfig& transport) const override;

private:
    void showOrDropDownloadSettings();
    x::transport::protocols::splithttp::XmuxConfig buildXmux() const;

    Config m_initial;
    bool m_hasInitial;
    bool m_isDownloadPart;
    QString m_host;
    QString m_path;
    HeadersTransportForm m_headers;
    RangeField m_xPaddingBytes;
    QString m_mode;
    QString m_unknownStoredMode;
    RangeField m_scMaxEachPostBytes;
    RangeField m_scMinPostsIntervalMs;
    bool m_noGrpcHeader;
    std::unique_ptr<DownloadSettingsForm> m_download;
    bool m_isXmuxShown = false;
    RangeField m_maxConcurrency;
    RangeField m_maxConnections;
    RangeField m_cMaxReuseTimes;
    RangeField m_hMaxRequestTimes;
    RangeField m_hMaxReusableSecs;
    QString m_hKeepAlivePeriod;
};

} // namespace nodes
