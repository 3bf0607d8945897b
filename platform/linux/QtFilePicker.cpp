#include "QtFilePicker.h"

#include <QApplication>
#include <QCoroSignal>
#include <QFileDialog>
#include <QPointer>

#include <memory>

namespace platform::linux {

QCoro::Task<std::optional<QString>> QtFilePicker::pickFile() {
    // Owned here, not by the window: the dialog goes when the pick ends, whatever the window does.
    auto dialog = std::make_unique<QFileDialog>(QApplication::activeWindow());
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    QPointer<QFileDialog> watched = dialog.get();
    const int result = co_await qCoro(watched.data(), &QFileDialog::finished);
    if (!watched || result != QDialog::Accepted) co_return std::nullopt;
    const QStringList files = dialog->selectedFiles();
    if (files.isEmpty()) co_return std::nullopt;
    co_return files.first();
}

} // namespace platform::linux
