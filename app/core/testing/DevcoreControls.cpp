#include "DevcoreControls.h"

#include "AppError.h"

#include <google/protobuf/message_lite.h>

#include <QJsonDocument>

#include <dlfcn.h>

#include <cstdint>
#include <string>

namespace core::testing {
namespace {

using TextFn = char* (*)();
using ConfigureFn = char* (*)(const char*);
using PushFn = char* (*)(const void*, std::int32_t);
using FreeFn = void (*)(char*);
using ResetFn = void (*)();
using CountFn = std::int64_t (*)();

} // namespace

DevcoreControls::DevcoreControls(const QString& libraryPath) {
    m_handle = ::dlopen(libraryPath.toUtf8().constData(), RTLD_NOW | RTLD_LOCAL);
    if (m_handle == nullptr)
        throw engine::AppError(QStringLiteral("cannot open ") + libraryPath + QStringLiteral(": ") +
                               QString::fromLocal8Bit(::dlerror()));
    withoutTunAdapter();
}

// The core stays loaded: its servers and threads may outlive this handle.
DevcoreControls::~DevcoreControls() = default;

void* DevcoreControls::symbol(const char* name) const {
    void* address = ::dlsym(m_handle, name);
    if (address == nullptr)
        throw engine::AppError(QStringLiteral("the development core has no export ") + QString::fromLatin1(name));
    return address;
}

QString DevcoreControls::take(char* text) const {
    const QString copy = QString::fromUtf8(text);
    reinterpret_cast<FreeFn>(symbol("FreeString"))(text);
    return copy;
}

void DevcoreControls::requireEmpty(char* error) const {
    const QString text = take(error);
    if (!text.isEmpty()) throw engine::AppError(text);
}

void DevcoreControls::reset() {
    reinterpret_cast<ResetFn>(symbol("XDevcoreReset"))();
    withoutTunAdapter();
}

// The client's tests connect in TUN mode on the machine that runs them, in parallel: a real
// adapter there would be shared by all and refused without root. The namespace tests ask for it.
void DevcoreControls::withoutTunAdapter() { configure(QStringLiteral(R"({"tunAdapter":false})")); }

void DevcoreControls::configure(const QString& json) {
    requireEmpty(reinterpret_cast<ConfigureFn>(symbol("XDevcoreConfigure"))(json.toUtf8().constData()));
}

void DevcoreControls::configure(const QJsonObject& controls) {
    configure(QString::fromUtf8(QJsonDocument(controls).toJson(QJsonDocument::Compact)));
}

void DevcoreControls::triggerExit(const QString& text) {
    requireEmpty(reinterpret_cast<ConfigureFn>(symbol("XDevcoreTriggerExit"))(text.toUtf8().constData()));
}

void DevcoreControls::pushCommunicate(const google::protobuf::MessageLite& message) {
    const std::string bytes = message.SerializeAsString();
    requireEmpty(reinterpret_cast<PushFn>(symbol("XDevcorePushCommunicate"))(
        bytes.data(), static_cast<std::int32_t>(bytes.size())));
}

void DevcoreControls::pushUserLog(const google::protobuf::MessageLite& message) {
    const std::string bytes = message.SerializeAsString();
    requireEmpty(reinterpret_cast<PushFn>(symbol("XDevcorePushUserLog"))(bytes.data(),
                                                                          static_cast<std::int32_t>(bytes.size())));
}

void DevcoreControls::generateUserLog(const QJsonObject& plan) {
    const QByteArray json = QJsonDocument(plan).toJson(QJsonDocument::Compact);
    requireEmpty(reinterpret_cast<ConfigureFn>(symbol("XDevcoreGenerateUserLog"))(json.constData()));
}

QJsonArray DevcoreControls::journal() const {
    const QString text = take(reinterpret_cast<TextFn>(symbol("XDevcoreJournal"))());
    return QJsonDocument::fromJson(text.toUtf8()).array();
}

QStringList DevcoreControls::calls(const QStringList& among) const {
    QStringList names;
    for (const auto& entry : journal()) {
        const QString name = entry.toObject().value(QStringLiteral("name")).toString();
        if (among.contains(name)) names << name;
    }
    return names;
}

QList<QJsonObject> DevcoreControls::requests(const QString& name) const {
    QList<QJsonObject> out;
    for (const auto& entry : journal()) {
        const QJsonObject object = entry.toObject();
        if (object.value(QStringLiteral("name")).toString() == name)
            out << object.value(QStringLiteral("request")).toObject();
    }
    return out;
}

int DevcoreControls::count(const QString& name) const { return static_cast<int>(requests(name).size()); }

QJsonObject DevcoreControls::state() const {
    const QString text = take(reinterpret_cast<TextFn>(symbol("XDevcoreState"))());
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

QString DevcoreControls::geoDigest() const { return take(reinterpret_cast<TextFn>(symbol("XDevcoreGeoDigest"))()); }

std::int64_t DevcoreControls::geoChanges() const {
    return reinterpret_cast<CountFn>(symbol("XDevcoreGeoChanges"))();
}

int DevcoreControls::communicateStreams() const {
    return state()[QStringLiteral("core")][QStringLiteral("streams")][QStringLiteral("communicate")].toInt();
}

int DevcoreControls::userLogStreams() const {
    return state()[QStringLiteral("core")][QStringLiteral("streams")][QStringLiteral("userLog")].toInt();
}

int DevcoreControls::openCalls(const QString& rpc) const {
    return state()[QStringLiteral("inFlight")][rpc].toInt();
}

std::int64_t DevcoreControls::outstanding() const {
    return reinterpret_cast<CountFn>(symbol("XDevcoreOutstandingAllocations"))();
}

} // namespace core::testing
