#pragma once

#include "SettingsTypes.h"

#include "Stream.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QObject;
class QSettings;

namespace x {
enum SelectorConfig_BalanceStrategy : int;
enum TunConfig_Tun46Setting : int;
class SelectorConfig;
} // namespace x

namespace settings {

// Typed access to the user's settings, kept in an INI file and read into memory once. Every
// getter names its default and never throws: an absent key, a value of the wrong kind or a
// number outside the range its setting can take (an enumeration, a port, an interval) all read
// as the default. Setters change memory at once and the
// file shortly after (atomically); the file is also written on quit and at the end of the
// login session. Write failures go to the reporter, and the changes the file did not take are
// undone in memory, so what is shown and what the next start reads stay the same.
class SettingsStore {
public:
    using ErrorReporter = std::function<void(const QString& message, const QString& detail)>;

    static constexpr const char* kFileName = "settings.ini";
    // The code of the AppError thrown for a file that was read but does not parse.
    static constexpr const char* kMalformedCode = "malformed";

    // Opens <directory>/settings.ini, creating nothing until the first write. Throws AppError
    // when the file exists but cannot be read, or does not parse (code kMalformedCode).
    // reporter defaults to engine::reportError.
    explicit SettingsStore(const QString& directory, ErrorReporter reporter = {});
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    QString filePath() const;
    // Writes pending changes now; answers false (after reporting and undoing them) when the
    // file was not written.
    bool flush();
    // The keys of changes a failed write undid; whoever shows or acts on them reads them again.
    const engine::Stream<QStringList>& undone() const { return m_undone; }

    InboundMode inboundMode() const;
    void setInboundMode(InboundMode mode);
    // At the first start (no inbound mode stored) stores TUN when the program may run it (root or
    // CAP_NET_ADMIN), else the system proxy, so a first connect works; a stored choice stays.
    void settleFirstInboundMode(bool mayRunTun);
    bool fakeDns() const;
    void setFakeDns(bool on);

    RoutingMode routingMode() const;
    void setRoutingMode(const RoutingMode& mode);

    ProxySelectorMode proxySelectorMode() const;
    void setProxySelectorMode(ProxySelectorMode mode);
    ProxySelectorManualNodeSelectionMode proxySelectorManualMode() const;
    void setProxySelectorManualMode(ProxySelectorManualNodeSelectionMode mode);
    x::SelectorConfig_BalanceStrategy proxySelectorManualMultipleBalanceStrategy() const;
    void setProxySelectorManualMultipleBalanceStrategy(x::SelectorConfig_BalanceStrategy strategy);
    // Stored texts that are not decimal numbers are skipped.
    QList<qint64> landHandlerIds() const;
    void setLandHandlerIds(const QList<qint64>& ids);
    // The manual proxy selector "代理": selected nodes, all of them; single mode balances RANDOM.
    // A stored landing node id outside 32 bits throws AppError (code "range"), as the core names
    // nodes by 32-bit ids.
    x::SelectorConfig manualSelectorConfig() const;

    bool enableSniffingTun() const;
    void setEnableSniffingTun(bool on);
    x::TunConfig_Tun46Setting tun46Setting() const;
    void setTun46Setting(x::TunConfig_Tun46Setting setting);

    bool proxyShare() const;
    void setProxyShare(bool on);
    QString proxyShareListenAddress() const;
    void setProxyShareListenAddress(const QString& address);
    int proxyShareListenPort() const;  // 1 to 65535
    void setProxyShareListenPort(int port);
    QString socksUdpAccociateAddress() const;
    void setSocksUdpAccociateAddress(const QString& address);

    // Minutes, within what the subscription settings offer.
    static constexpr int kShortestUpdateInterval = 10;
    static constexpr int kLongestUpdateInterval = 1440;
    int updateInterval() const;
    void setUpdateInterval(int minutes);
    bool autoUpdate() const;
    void setAutoUpdate(bool on);
    std::optional<QDateTime> lastGeoUpdate() const;  // local time
    void setLastGeoUpdate(const QDateTime& time);

    bool shareLog() const;
    void setShareLog(bool on);
    bool enableDebugLog() const;
    void setEnableDebugLog(bool on);
    bool enableLog() const;
    void setEnableLog(bool on);
    bool showApp() const;
    void setShowApp(bool on);
    bool showHandler() const;
    void setShowHandler(bool on);
    bool advanceRouteMode() const;
    void setAdvanceRouteMode(bool on);

    bool smScreenShowActive() const;
    void setSmScreenShowActive(bool on);
    bool smScreenShowSpeed() const;
    void setSmScreenShowSpeed(bool on);
    bool smScreenShowLatency() const;
    void setSmScreenShowLatency(bool on);
    bool smScreenShowOk() const;
    void setSmScreenShowOk(bool on);
    bool smScreenShowProtocol() const;
    void setSmScreenShowProtocol(bool on);
    // Sorted only when both the column and the order (+1 or -1) are stored.
    std::optional<NodeTableSort> nodeTableSort() const;
    void setNodeTableSort(const std::optional<NodeTableSort>& sort);

    // Positions beyond ±kWindowExtentLimit and sizes outside 1..kWindowExtentLimit read as unset
    // and as the default size: the file may hold anything, and geometry made from such numbers
    // overflows Qt's int arithmetic.
    static constexpr double kWindowExtentLimit = 100000;
    std::optional<double> windowX() const;
    void setWindowX(double x);
    std::optional<double> windowY() const;
    void setWindowY(double y);
    double windowWidth() const;
    void setWindowWidth(double width);
    double windowHeight() const;
    void setWindowHeight(double height);

    ThemeMode themeMode() const;
    void setThemeMode(ThemeMode mode);
    // None follows the system language; setting none removes the key.
    std::optional<Language> language() const;
    void setLanguage(std::optional<Language> language);

    // Whether a key is stored at all, for callers that must tell absent from default.
    bool contains(const QString& key) const;
    // A stored boolean by its key; none when unset or not a boolean.
    std::optional<bool> storedBool(const QString& key) const;

private:
    std::optional<bool> readBool(const char* key) const;
    std::optional<qint64> readInteger(const char* key, qint64 low, qint64 high) const;
    std::optional<double> readDouble(const char* key, double low, double high) const;
    std::optional<QString> readText(const char* key) const;
    std::optional<QStringList> readTextList(const char* key) const;
    std::optional<qint64> readIndex(const char* key, qint64 count) const;
    void write(const char* key, const QVariant& value);
    void remove(const char* key);
    void schedulePersist();
    bool persist();
    void rememberStored(const QString& key);
    void undoUnsaved();
    void openFile(const QString& path);

    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<QObject> m_context;  // carries the deferred write; gone with the store
    std::unique_ptr<QObject> m_deferredWrites;  // keeps QSettings from writing after each change
    ErrorReporter m_reporter;
    // What the file holds for each key changed since the last write; none for an absent key.
    std::map<QString, std::optional<QVariant>> m_unsaved;
    engine::Stream<QStringList> m_undone;
    bool m_filePrivate = false;
    bool m_persistScheduled = false;
    bool m_reopen = false;
};

class AppLocalizations;

// What the user is told of a settings file that does not parse, naming it.
QString malformedSettingsText(const AppLocalizations& texts, const QString& path);

} // namespace settings
