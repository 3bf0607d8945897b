#include "SettingsStore.h"

#include "AppLocalizations.h"
#include "PrivateFiles.h"

#include "AppError.h"
#include "Log.h"

#include "x/config.pb.h"
#include "x/router.pb.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QSettings>
#include <QTimer>

#include <cmath>
#include <limits>

namespace settings {
namespace {

// The last millisecond of the year 9999: later times have no date to show.
constexpr qint64 kLatestTime = 253402300799999;

// Long enough to gather a burst of changes (a window drag) into one write.
constexpr int kPersistDelayMs = 300;

// QSettings writes its file at the next turn of the loop after every change (lock file, temporary
// file, sync to disk, rename, all on the UI thread); the store writes once a burst is over.
class DeferredWrites : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::UpdateRequest) return true;
        return QObject::eventFilter(watched, event);
    }
};

QString statusText(QSettings::Status status) {
    switch (status) {
    case QSettings::NoError: return QStringLiteral("no error");
    case QSettings::AccessError: return QStringLiteral("access error");
    case QSettings::FormatError: return QStringLiteral("format error");
    }
    return QStringLiteral("unknown error");
}

template <typename E>
E enumAt(std::optional<qint64> index, E fallback) {
    return index ? static_cast<E>(*index) : fallback;
}

} // namespace

SettingsStore::SettingsStore(const QString& directory, ErrorReporter reporter)
    : m_context(std::make_unique<QObject>()), m_deferredWrites(std::make_unique<DeferredWrites>()),
      m_reporter(std::move(reporter)) {
    openFile(QDir(directory).filePath(QString::fromLatin1(kFileName)));
    if (!m_reporter) m_reporter = [](const QString& m, const QString& d) { engine::reportError(m, d); };
    const QFileInfo file(m_settings->fileName());
    // QSettings writes through a link to wherever it points: a link is refused before any write.
    engine::refuseSymbolicLink(directory);
    engine::refuseSymbolicLink(file.filePath());
    // A file that was read but does not parse is told apart from one that cannot be read: the
    // user has to mend it, or move it aside, rather than look at its rights.
    if (m_settings->status() == QSettings::FormatError)
        throw engine::AppError(QStringLiteral("The settings file ") + file.filePath() +
                                   QStringLiteral(" is malformed: format error"),
                               QString::fromLatin1(kMalformedCode));
    if (m_settings->status() != QSettings::NoError || (file.exists() && !file.isFile()))
        throw engine::AppError(QStringLiteral("Could not read the settings file ") + file.filePath() +
                               QStringLiteral(": ") + statusText(m_settings->status()));
    if (auto* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, m_context.get(), [this] { flush(); });
}

SettingsStore::~SettingsStore() { flush(); }

void SettingsStore::openFile(const QString& path) {
    m_settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    m_settings->installEventFilter(m_deferredWrites.get());
}

QString SettingsStore::filePath() const { return m_settings->fileName(); }

bool SettingsStore::flush() {
    m_persistScheduled = false;
    // Changes a failed write undid are not written again at every flush (on quit above all).
    if (m_unsaved.empty()) return true;
    return persist();
}

bool SettingsStore::persist() {
    m_settings->sync();
    const QSettings::Status status = m_settings->status();
    if (status == QSettings::NoError) {
        m_unsaved.clear();
        return true;
    }
    m_reporter(QStringLiteral("settings write error"),
               QStringLiteral("Cannot write ") + m_settings->fileName() + QStringLiteral(": ") + statusText(status));
    undoUnsaved();
    return false;
}

void SettingsStore::rememberStored(const QString& key) {
    if (m_reopen) {
        m_reopen = false;
        openFile(m_settings->fileName());
    }
    if (m_unsaved.count(key)) return;
    m_unsaved.emplace(key, m_settings->contains(key) ? std::optional<QVariant>(m_settings->value(key)) : std::nullopt);
}

void SettingsStore::undoUnsaved() {
    QStringList keys;
    for (const auto& [key, stored] : m_unsaved) {
        if (stored)
            m_settings->setValue(key, *stored);
        else
            m_settings->remove(key);
        keys << key;
    }
    m_unsaved.clear();
    // QSettings keeps its first error for good: the next change goes to a fresh one on the
    // same file, which tells that write's own outcome.
    m_reopen = true;
    if (!keys.isEmpty()) m_undone.push(keys);
}

void SettingsStore::schedulePersist() {
    // The file is written through a temporary that takes the present file's mode, so a private
    // file before the first write keeps every later one private.
    if (!m_filePrivate) {
        try {
            engine::makePrivateFolder(QFileInfo(m_settings->fileName()).path());
            engine::createPrivateFile(m_settings->fileName());
            m_filePrivate = true;
        } catch (const engine::AppError& error) {
            m_reporter(QStringLiteral("settings write error"), error.text());
        }
    }
    if (m_persistScheduled) return;
    m_persistScheduled = true;
    QTimer::singleShot(kPersistDelayMs, m_context.get(), [this] {
        if (!m_persistScheduled) return;
        m_persistScheduled = false;
        persist();
    });
}

void SettingsStore::write(const char* key, const QVariant& value) {
    rememberStored(QLatin1String(key));
    m_settings->setValue(QLatin1String(key), value);
    schedulePersist();
}

void SettingsStore::remove(const char* key) {
    rememberStored(QLatin1String(key));
    m_settings->remove(QLatin1String(key));
    schedulePersist();
}

std::optional<bool> SettingsStore::storedBool(const QString& key) const { return readBool(key.toUtf8().constData()); }

bool SettingsStore::contains(const QString& key) const { return m_settings->contains(key); }

// Values come back as text after a reload of the INI file, and in their own type before it,
// so each reader accepts both and nothing else.

std::optional<bool> SettingsStore::readBool(const char* key) const {
    const QVariant v = m_settings->value(QLatin1String(key));
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    if (v.typeId() == QMetaType::QString) {
        const QString text = v.toString();
        if (text == QLatin1String("true")) return true;
        if (text == QLatin1String("false")) return false;
    }
    return std::nullopt;
}

// A number outside the range its setting can take reads as absent: the file may have been edited
// by hand, and such a value would fail, or overflow, wherever it is used.
std::optional<qint64> SettingsStore::readInteger(const char* key, qint64 low, qint64 high) const {
    const QVariant v = m_settings->value(QLatin1String(key));
    std::optional<qint64> n;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        n = v.toLongLong();
        break;
    case QMetaType::QString: {
        bool ok = false;
        const qint64 parsed = v.toString().toLongLong(&ok, 10);
        if (ok) n = parsed;
        break;
    }
    default: break;
    }
    if (n && *n >= low && *n <= high) return n;
    return std::nullopt;
}

std::optional<double> SettingsStore::readDouble(const char* key, double low, double high) const {
    const QVariant v = m_settings->value(QLatin1String(key));
    bool ok = false;
    double d = 0;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
        d = v.toDouble(&ok);
        break;
    case QMetaType::QString: d = v.toString().toDouble(&ok); break;
    default: break;
    }
    if (ok && std::isfinite(d) && d >= low && d <= high) return d;
    return std::nullopt;
}

std::optional<QString> SettingsStore::readText(const char* key) const {
    const QVariant v = m_settings->value(QLatin1String(key));
    if (v.typeId() == QMetaType::QString) return v.toString();
    return std::nullopt;
}

std::optional<QStringList> SettingsStore::readTextList(const char* key) const {
    if (!m_settings->contains(QLatin1String(key))) return std::nullopt;
    const QVariant v = m_settings->value(QLatin1String(key));
    // The INI format writes an empty list as an invalid value and a one-item list as a text.
    if (!v.isValid()) return QStringList();
    if (v.typeId() == QMetaType::QStringList) return v.toStringList();
    if (v.typeId() == QMetaType::QString) {
        const QString text = v.toString();
        return text.isEmpty() ? QStringList() : QStringList{text};
    }
    return std::nullopt;
}

std::optional<qint64> SettingsStore::readIndex(const char* key, qint64 count) const {
    return readInteger(key, 0, count - 1);
}

InboundMode SettingsStore::inboundMode() const {
    return enumAt(readIndex("inboundMode", 2), InboundMode::tun);
}
void SettingsStore::setInboundMode(InboundMode mode) { write("inboundMode", static_cast<int>(mode)); }

void SettingsStore::settleFirstInboundMode(bool mayRunTun) {
    if (readIndex("inboundMode", 2)) return;
    setInboundMode(mayRunTun ? InboundMode::tun : InboundMode::systemProxy);
}

bool SettingsStore::fakeDns() const { return readBool("fakeDns").value_or(true); }
void SettingsStore::setFakeDns(bool on) { write("fakeDns", on); }

RoutingMode SettingsStore::routingMode() const {
    if (auto custom = readText("customRoutingMode")) return *custom;
    return enumAt(readIndex("stdRoutingMode", 3), DefaultRouteMode::black);
}

void SettingsStore::setRoutingMode(const RoutingMode& mode) {
    if (const auto* name = std::get_if<QString>(&mode)) {
        write("customRoutingMode", *name);
        remove("stdRoutingMode");
    } else {
        write("stdRoutingMode", static_cast<int>(std::get<DefaultRouteMode>(mode)));
        remove("customRoutingMode");
    }
}

ProxySelectorMode SettingsStore::proxySelectorMode() const {
    return enumAt(readIndex("proxySelectorMode", 2), ProxySelectorMode::manual);
}
void SettingsStore::setProxySelectorMode(ProxySelectorMode mode) {
    write("proxySelectorMode", static_cast<int>(mode));
}

ProxySelectorManualNodeSelectionMode SettingsStore::proxySelectorManualMode() const {
    return enumAt(readIndex("proxySelectorManualMode", 2), ProxySelectorManualNodeSelectionMode::single);
}
void SettingsStore::setProxySelectorManualMode(ProxySelectorManualNodeSelectionMode mode) {
    write("proxySelectorManualMode", static_cast<int>(mode));
}

x::SelectorConfig_BalanceStrategy SettingsStore::proxySelectorManualMultipleBalanceStrategy() const {
    return enumAt(readIndex("proxySelectorManualMultipleBalanceStrategy",
                            x::SelectorConfig_BalanceStrategy_BalanceStrategy_ARRAYSIZE),
                  x::SelectorConfig::MEMORY);
}
void SettingsStore::setProxySelectorManualMultipleBalanceStrategy(x::SelectorConfig_BalanceStrategy strategy) {
    write("proxySelectorManualMultipleBalanceStrategy", static_cast<int>(strategy));
}

QList<qint64> SettingsStore::landHandlerIds() const {
    QList<qint64> ids;
    for (const QString& text : readTextList("proxySelectorManualLandHandlers").value_or(QStringList())) {
        bool ok = false;
        const qint64 id = text.toLongLong(&ok, 10);
        if (ok) ids << id;
    }
    return ids;
}

void SettingsStore::setLandHandlerIds(const QList<qint64>& ids) {
    QStringList texts;
    for (qint64 id : ids) texts << QString::number(id);
    write("proxySelectorManualLandHandlers", texts);
}

x::SelectorConfig SettingsStore::manualSelectorConfig() const {
    x::SelectorConfig config;
    config.set_tag(QStringLiteral("代理").toStdString());
    config.mutable_filter()->set_selected(true);
    config.set_strategy(x::SelectorConfig::ALL);
    config.set_balancestrategy(proxySelectorManualMode() == ProxySelectorManualNodeSelectionMode::single
                                   ? x::SelectorConfig::RANDOM
                                   : proxySelectorManualMultipleBalanceStrategy());
    for (qint64 id : landHandlerIds()) {
        // The same error as core_api::toUint32, which this module does not link.
        if (id < 0 || id > std::numeric_limits<std::uint32_t>::max())
            throw engine::AppError(QStringLiteral("Value (%1) is not an unsigned int32").arg(id),
                                   QStringLiteral("range"));
        config.add_landhandlers(static_cast<std::uint32_t>(id));
    }
    return config;
}

bool SettingsStore::enableSniffingTun() const { return readBool("enableSniffingTun").value_or(true); }
void SettingsStore::setEnableSniffingTun(bool on) { write("enableSniffingTun", on); }

x::TunConfig_Tun46Setting SettingsStore::tun46Setting() const {
    return enumAt(readIndex("tun46Setting", x::TunConfig_Tun46Setting_Tun46Setting_ARRAYSIZE),
                  x::TunConfig::DYNAMIC);
}
void SettingsStore::setTun46Setting(x::TunConfig_Tun46Setting setting) {
    write("tun46Setting", static_cast<int>(setting));
}

bool SettingsStore::proxyShare() const { return readBool("proxyShare").value_or(false); }
void SettingsStore::setProxyShare(bool on) { write("proxyShare", on); }

QString SettingsStore::proxyShareListenAddress() const {
    return readText("proxyShareListenAddress").value_or(QStringLiteral("0.0.0.0"));
}
void SettingsStore::setProxyShareListenAddress(const QString& address) {
    write("proxyShareListenAddress", address);
}

// Port 0 would let the core choose one that nobody could tell the other machine.
int SettingsStore::proxyShareListenPort() const {
    return static_cast<int>(readInteger("proxyShareListenPort", 1, 65535).value_or(1080));
}
void SettingsStore::setProxyShareListenPort(int port) { write("proxyShareListenPort", port); }

QString SettingsStore::socksUdpAccociateAddress() const {
    return readText("socksUdpAccociateAddress").value_or(QString());
}
void SettingsStore::setSocksUdpAccociateAddress(const QString& address) {
    write("socksUdpAccociateAddress", address);
}

int SettingsStore::updateInterval() const {
    return static_cast<int>(readInteger("updateInterval", kShortestUpdateInterval, kLongestUpdateInterval).value_or(300));
}
void SettingsStore::setUpdateInterval(int minutes) { write("updateInterval", minutes); }

bool SettingsStore::autoUpdate() const { return readBool("autoUpdate").value_or(true); }
void SettingsStore::setAutoUpdate(bool on) { write("autoUpdate", on); }

std::optional<QDateTime> SettingsStore::lastGeoUpdate() const {
    const auto ms = readInteger("lastGeoUpdate", 0, kLatestTime);
    if (!ms) return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(*ms);
}
void SettingsStore::setLastGeoUpdate(const QDateTime& time) {
    write("lastGeoUpdate", time.toMSecsSinceEpoch());
}

bool SettingsStore::shareLog() const { return readBool("shareLog").value_or(true); }
void SettingsStore::setShareLog(bool on) { write("shareLog", on); }
bool SettingsStore::enableDebugLog() const { return readBool("enableDebugLog").value_or(false); }
void SettingsStore::setEnableDebugLog(bool on) { write("enableDebugLog", on); }
bool SettingsStore::enableLog() const { return readBool("enableLog").value_or(false); }
void SettingsStore::setEnableLog(bool on) { write("enableLog", on); }
bool SettingsStore::showApp() const { return readBool("showApp").value_or(false); }
void SettingsStore::setShowApp(bool on) { write("showApp", on); }
bool SettingsStore::showHandler() const { return readBool("showHandler").value_or(false); }
void SettingsStore::setShowHandler(bool on) { write("showHandler", on); }
bool SettingsStore::advanceRouteMode() const { return readBool("advanceRouteMode").value_or(false); }
void SettingsStore::setAdvanceRouteMode(bool on) { write("advanceRouteMode", on); }

bool SettingsStore::smScreenShowActive() const { return readBool("smScreenShowActive").value_or(true); }
void SettingsStore::setSmScreenShowActive(bool on) { write("smScreenShowActive", on); }
bool SettingsStore::smScreenShowSpeed() const { return readBool("smScreenShowSpeed").value_or(true); }
void SettingsStore::setSmScreenShowSpeed(bool on) { write("smScreenShowSpeed", on); }
bool SettingsStore::smScreenShowLatency() const { return readBool("smScreenShowLatency").value_or(false); }
void SettingsStore::setSmScreenShowLatency(bool on) { write("smScreenShowLatency", on); }
bool SettingsStore::smScreenShowOk() const { return readBool("smScreenShowOk").value_or(true); }
void SettingsStore::setSmScreenShowOk(bool on) { write("smScreenShowOk", on); }
bool SettingsStore::smScreenShowProtocol() const { return readBool("smScreenShowProtocol").value_or(false); }
void SettingsStore::setSmScreenShowProtocol(bool on) { write("smScreenShowProtocol", on); }

std::optional<NodeTableSort> SettingsStore::nodeTableSort() const {
    const auto column = readIndex("sortCol", static_cast<qint64>(Col::active) + 1);
    const auto order = readInteger("sortOrder", -1, 1);
    if (!column || !order || *order == 0) return std::nullopt;
    return NodeTableSort{static_cast<Col>(*column), static_cast<int>(*order)};
}

void SettingsStore::setNodeTableSort(const std::optional<NodeTableSort>& sort) {
    if (!sort) {
        remove("sortCol");
        remove("sortOrder");
        return;
    }
    write("sortCol", static_cast<int>(sort->column));
    write("sortOrder", sort->order);
}

std::optional<double> SettingsStore::windowX() const {
    return readDouble("windowX", -kWindowExtentLimit, kWindowExtentLimit);
}
void SettingsStore::setWindowX(double x) { write("windowX", x); }
std::optional<double> SettingsStore::windowY() const {
    return readDouble("windowY", -kWindowExtentLimit, kWindowExtentLimit);
}
void SettingsStore::setWindowY(double y) { write("windowY", y); }
double SettingsStore::windowWidth() const {
    return readDouble("windowWidth", 1, kWindowExtentLimit).value_or(800);
}
void SettingsStore::setWindowWidth(double width) { write("windowWidth", width); }
double SettingsStore::windowHeight() const {
    return readDouble("windowHeight", 1, kWindowExtentLimit).value_or(600);
}
void SettingsStore::setWindowHeight(double height) { write("windowHeight", height); }

ThemeMode SettingsStore::themeMode() const { return enumAt(readIndex("themeMode", 3), ThemeMode::system); }
void SettingsStore::setThemeMode(ThemeMode mode) { write("themeMode", static_cast<int>(mode)); }

std::optional<Language> SettingsStore::language() const {
    const auto index = readIndex("language", 2);
    if (!index) return std::nullopt;
    return static_cast<Language>(*index);
}

void SettingsStore::setLanguage(std::optional<Language> language) {
    if (language)
        write("language", static_cast<int>(*language));
    else
        remove("language");
}

QString malformedSettingsText(const AppLocalizations& texts, const QString& path) {
    return texts.text(QStringLiteral("设置文件的格式有误：%1。请修正它或将它移走，然后重新启动 Ombrix；没有该文件时，Ombrix "
                                     "以默认设置启动。"),
                      QStringLiteral("The settings file is malformed: %1. Correct it or move it aside, then start Ombrix "
                                     "again; without it, Ombrix starts with its default settings."))
        .arg(path);
}

} // namespace settings
