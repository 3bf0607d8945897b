#include "DialogResult.h"

#include "SharedPromise.h"

#include <QDialog>

#include <memory>

namespace ui {

QCoro::Task<std::optional<int>> dialogResult(QDialog& dialog) {
    const auto ending = std::make_shared<engine::SharedPromise<std::optional<int>>>();
    const QMetaObject::Connection finished =
        QObject::connect(&dialog, &QDialog::finished, &dialog, [ending](int result) { ending->setValue(result); });
    const QMetaObject::Connection destroyed =
        QObject::connect(&dialog, &QObject::destroyed, [ending] { ending->setValue(std::nullopt); });
    const std::optional<int> result = co_await ending->wait();
    // The dialog may be shown again: its next wait must not meet this one's connections.
    QObject::disconnect(finished);
    QObject::disconnect(destroyed);
    co_return result;
}

} // namespace ui
