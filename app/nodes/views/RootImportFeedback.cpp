/*
 * Carries an import's messages to the snack bar queue, and its text prompt and failed-nodes list
 * to dialogs over the window. Progress goes out as a notice under one fixed name, so showProgress
 * and dismissMessage act on the same notice. The window is held weakly: once it is gone, the list
 * does not open and the prompt answers with nothing.
 */
#include "RootImportFeedback.h"

#include "FailedNodesDialog.h"

#include "LanguageController.h"
#include "PromptTextDialog.h"
#include "SnackBarQueue.h"

namespace nodes {

RootImportFeedback::RootImportFeedback(QWidget& window, settings::SnackBarQueue& snackBars,
                                       const settings::LanguageController& language)
    : m_window(&window), m_snackBars(snackBars), m_language(language) {}

std::optional<settings::AppLocalizations> RootImportFeedback::localizations() const {
    if (!m_snackBars.hasHost()) return std::nullopt;
    return m_language.localizations();
}

void RootImportFeedback::showMessage(const QString& text, std::chrono::milliseconds duration) {
    m_snackBars.showSnackBar(text, duration);
}

void RootImportFeedback::showResult(const QString& text, const QString& actionLabel, QStringList failedLines,
                                    std::chrono::milliseconds duration) {
    // The action can run long after this call, so the lambda does not capture this. It checks the
    // weak window pointer when pressed and asks the controller for the language at that moment;
    // the controller must therefore live as long as the action can be pressed.
    QPointer<QWidget> window = m_window;
    const settings::LanguageController& language = m_language;
    auto open = [window, &language, lines = std::move(failedLines)] {
        if (window) showFailedNodesDialog(*window, lines, language.localizations());
    };
    // Imports in a row: only the latest result is worth reading.
    m_snackBars.showSnackBar(text, duration,
                             settings::SnackBarAction{actionLabel, std::make_shared<const std::function<void()>>(open)},
                             QStringLiteral("nodeImportResult"));
}

namespace {
const QString kProgressNotice = QStringLiteral("nodeImport");
}

void RootImportFeedback::showProgress(const QString& text, std::chrono::milliseconds duration) {
    m_snackBars.showNotice(kProgressNotice, text, duration);
}

void RootImportFeedback::dismissMessage() { m_snackBars.hideNotice(kProgressNotice); }

// The title is taken by value because the coroutine may suspend and outlive the caller's argument.
QCoro::Task<std::optional<QString>> RootImportFeedback::promptText(QString title) {
    if (!m_window) co_return std::nullopt;
    const settings::AppLocalizations texts = m_language.localizations();
    co_return co_await ui::promptTextDialog(*m_window, std::move(title), std::nullopt, texts);
}

} // namespace nodes
