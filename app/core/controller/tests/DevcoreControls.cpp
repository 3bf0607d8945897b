/*
 * Opens the development core as a shared library and wraps its exported C functions, so tests can
 * arm failures, end the core, push messages and read what it was asked. Texts returned by the core
 * pass through take(), which copies and then frees them. The lookups by name parse the journal
 * afresh at each call, so their results describe that moment only.
 */
#include "DevcoreControls.h"
#include "TestPrinters.h"

#include <google/protobuf/message_lite.h>
#include <gtest/gtest.h>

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

// The cast is unchecked: Fn must match the signature of the export exactly.
template <typename Fn>
Fn symbol(void* handle, const char* name) {
    auto* address = ::dlsym(handle, name);
    if (address == nullptr) ADD_FAILURE() << "the development core has no export " << name;
    return reinterpret_cast<Fn>(address);
}

} // namespace

DevcoreControls::DevcoreControls(const QString& libraryPath) {
    // RTLD_NOW makes an unresolved symbol fail here and not in the middle of a test. RTLD_LOCAL
    // keeps the library's symbols out of the global scope, so they are reached through the handle.
    m_handle = ::dlopen(libraryPath.toUtf8().constData(), RTLD_NOW | RTLD_LOCAL);
    if (m_handle == nullptr) ADD_FAILURE() << "cannot open " << libraryPath.toStdString() << ": " << ::dlerror();
}

// The core stays loaded: its servers and threads may outlive this handle.
DevcoreControls::~DevcoreControls() = default;

// The copy must come before FreeString, which ends the life of the buffer. The pointer has to come
// from this same library.
QString DevcoreControls::take(char* text) const {
    const QString copy = QString::fromUtf8(text);
    symbol<FreeFn>(m_handle, "FreeString")(text);
    return copy;
}

void DevcoreControls::reset() { symbol<ResetFn>(m_handle, "XDevcoreReset")(); }

void DevcoreControls::configure(const QString& json) {
    // The core answers with an error text, and an empty one means that the configuration was
    // accepted.
    const QString error = take(symbol<ConfigureFn>(m_handle, "XDevcoreConfigure")(json.toUtf8().constData()));
    EXPECT_EQ(error, QString()) << json.toStdString();
}

void DevcoreControls::triggerExit(const QString& text) {
    const QString error = take(symbol<ConfigureFn>(m_handle, "XDevcoreTriggerExit")(text.toUtf8().constData()));
    EXPECT_EQ(error, QString());
}

void DevcoreControls::pushCommunicate(const google::protobuf::MessageLite& message) {
    // Serialized bytes may contain zeros, so the length travels beside the pointer.
    const std::string bytes = message.SerializeAsString();
    const QString error = take(symbol<PushFn>(m_handle, "XDevcorePushCommunicate")(
        bytes.data(), static_cast<std::int32_t>(bytes.size())));
    EXPECT_EQ(error, QString());
}

// Text that does not parse as a JSON array gives an empty array.
QJsonArray DevcoreControls::journal() const {
    const QString text = take(symbol<TextFn>(m_handle, "XDevcoreJournal")());
    return QJsonDocument::fromJson(text.toUtf8()).array();
}

// Keeps journal order and repeats: Start, UpdateGeo, Stop filtered by Start and Stop gives Start,
// Stop.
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
        // An entry without a request still adds an empty object, so count() includes it.
        if (object.value(QStringLiteral("name")).toString() == name)
            out << object.value(QStringLiteral("request")).toObject();
    }
    return out;
}

int DevcoreControls::count(const QString& name) const { return static_cast<int>(requests(name).size()); }

QJsonObject DevcoreControls::state() const {
    const QString text = take(symbol<TextFn>(m_handle, "XDevcoreState")());
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

} // namespace core::testing
