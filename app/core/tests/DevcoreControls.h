#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

namespace core {
class CoreLibrary;
}

namespace core::testing {

// The development core's test exports, on the library the application's loader opened.
class DevcoreControls {
public:
    explicit DevcoreControls(std::shared_ptr<CoreLibrary> library);

    void reset();
    // Fails the test when the core refuses the JSON.
    void configure(const QJsonObject& controls);
    QString triggerExit(const QString& text);
    // The requests of every journal entry with that name, in order.
    QList<QJsonObject> requests(const QString& name) const;
    std::int64_t outstanding() const;
    // A text the library allocated, as a core would pass to onExit.
    char* libraryText() const;

private:
    QString take(char* text) const;

    std::shared_ptr<CoreLibrary> m_library;
};

} // namespace core::testing
