#pragma once

#include "NodeImport.h"

#include <QPointer>
#include <QWidget>

namespace settings {
class LanguageController;
class SnackBarQueue;
} // namespace settings

namespace nodes {

// The import's messages on the root view's snack bars, its prompts and its failed-nodes list
// over the window, in the language the user reads.
class RootImportFeedback final : public ImportFeedback {
public:
    RootImportFeedback(QWidget& window, settings::SnackBarQueue& snackBars, const settings::LanguageController& language);

    std::optional<settings::AppLocalizations> localizations() const override;
    void showMessage(const QString& text, std::chrono::milliseconds duration) override;
    void showResult(const QString& text, const QString& actionLabel, QStringList failedLines,
                    std::chrono::milliseconds duration) override;
    void showProgress(const QString& text, std::chrono::milliseconds duration) override;
    void dismissMessage() override;
    QCoro::Task<std::optional<QString>> promptText(QString title) override;

private:
    QPointer<QWidget> m_window;
    settings::SnackBarQueue& m_snackBars;
    const settings::LanguageController& m_language;
};

} // namespace nodes
