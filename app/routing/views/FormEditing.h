#pragma once

#include "RoutingEditorPlace.h"

#include "AppLocalizations.h"
#include "ShowEditor.h"

#include <QCoroTask>

#include <memory>
#include <optional>

namespace routing {

// Shows a form in the editor frame. Save asks the form for its result; a form that gives none
// stays open with its messages. None when the editor was cancelled or closed.
template <typename Result, typename Form>
QCoro::Task<std::optional<Result>> editInForm(RoutingEditorPlace place, std::unique_ptr<Form> form, QString title,
                                              std::optional<Result> (Form::*build)(),
                                              settings::AppLocalizations texts) {
    auto result = std::make_shared<std::optional<Result>>();
    Form* shown = form.get();
    ui::EditorOptions options;
    options.title = std::move(title);
    options.showSave = true;
    options.onSave = [shown, build, result] {
        *result = (shown->*build)();
        return result->has_value();
    };
    QCoro::Task<bool> editing =
        ui::showEditor(place.window, place.width, place.pages, std::move(form), std::move(options), texts);
    const bool saved = co_await std::move(editing);
    if (!saved) co_return std::nullopt;
    co_return std::optional<Result>(*result);
}

} // namespace routing
