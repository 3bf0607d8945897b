#include "DevcoreControls.h"

#include "CoreLibrary.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace core::testing {

namespace {

using FreeFn = void (*)(char*);
using ConfigureFn = char* (*)(const char*);
using TextFn = char* (*)();
using TriggerFn = char* (*)(const char*);
using CountFn = std::int64_t (*)();
using ResetFn = void (*)();

template <typename Fn>
Fn exportOf(CoreLibrary& library, const char* name) {
    return reinterpret_cast<Fn>(library.symbol(name));
}

} // namespace

DevcoreControls::DevcoreControls(std::shared_ptr<CoreLibrary> library) : m_library(std::move(library)) {}

QString DevcoreControls::take(char* text) const {
    const QString copy = text ? QString::fromUtf8(text) : QString();
    exportOf<FreeFn>(*m_library, "FreeString")(text);
    return copy;
}

void DevcoreControls::reset() {
    exportOf<ResetFn>(*m_library, "XDevcoreReset")();
}

void DevcoreControls::configure(const QJsonObject& controls) {
    const QByteArray json = QJsonDocument(controls).toJson(QJsonDocument::Compact);
    EXPECT_EQ(take(exportOf<ConfigureFn>(*m_library, "XDevcoreConfigure")(json.constData())), QString());
}

QString DevcoreControls::triggerExit(const QString& text) {
    return take(exportOf<TriggerFn>(*m_library, "XDevcoreTriggerExit")(text.toUtf8().constData()));
}

QList<QJsonObject> DevcoreControls::requests(const QString& name) const {
    const QString journal = take(exportOf<TextFn>(*m_library, "XDevcoreJournal")());
    QList<QJsonObject> found;
    for (const QJsonValue& entry : QJsonDocument::fromJson(journal.toUtf8()).array()) {
        if (entry[QStringLiteral("name")].toString() == name)
            found.push_back(entry[QStringLiteral("request")].toObject());
    }
    return found;
}

std::int64_t DevcoreControls::outstanding() const {
    return exportOf<CountFn>(*m_library, "XDevcoreOutstandingAllocations")();
}

char* DevcoreControls::libraryText() const {
    return exportOf<TextFn>(*m_library, "XDevcoreState")();
}

} // namespace core::testing
