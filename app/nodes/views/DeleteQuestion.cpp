/*
 * Picks the question to ask, shows it in the shared editor frame and calls `agreed` at the end.
 * The coroutine can suspend twice, while the question is fetched and while it is on screen, and
 * `owner` is checked after each because it may be gone by then. The parameters are taken by value
 * so that they live as long as the coroutine.
 */
#include "DeleteQuestion.h"

#include "ShowEditor.h"

#include <QLabel>

#include <memory>

namespace nodes {

QCoro::Task<> askBeforeDelete(NodesPageServices services, QPointer<QObject> owner, core::StoredKind kind,
                              QStringList keys, QString plainQuestion, QString title, std::function<void()> agreed) {
    // Not a co_await inside ?: — GCC 12 frees that result once too often when the call suspends.
    QString question;
    if (services.deleteQuestion) question = co_await services.deleteQuestion(kind, keys);
    if (!owner) co_return;
    if (question.isEmpty()) question = plainQuestion;
    if (!question.isEmpty()) {
        std::optional<EditorPlace> place = services.place();
        // With nowhere to show the question, nothing is deleted: `agreed` is not called.
        if (!place) co_return;
        auto text = std::make_unique<QLabel>();
        text->setObjectName(QStringLiteral("deleteNodesQuestion"));
        text->setTextFormat(Qt::PlainText);  // rule, mode and selector names come from the user
        text->setWordWrap(true);
        text->setText(question);
        ui::EditorOptions options;
        options.title = std::move(title);
        options.showSave = true;
        // A plain question has nothing to validate, so pressing the button always counts as a
        // save.
        options.onSave = [] { return true; };
        options.saveLabel = place->texts.text(QStringLiteral("删除"), QStringLiteral("Delete"));
        QCoro::Task<bool> showing =
            ui::showEditor(place->window, place->width, place->pages, std::move(text), options, place->texts);
        const bool isAgreed = co_await std::move(showing);
        if (!isAgreed || !owner) co_return;
    }
    agreed();
}

} // namespace nodes
