/*
 * Runs the editing of a set from opening its dialog to saving the result, as one coroutine per
 * kind of set. Each one finds a place for the editor, builds the dialog, waits in present until it
 * closes, and passes the result to the page model. Leaving at any step before the save ends the
 * coroutine without touching the model. Arguments are taken by value because the coroutine is
 * suspended while the editor is open, when a caller's references could already be gone; the shared
 * page pointer keeps the model alive until the save.
 */
#include "SetEditing.h"

#include "AtomicDomainSetDialog.h"
#include "AtomicIpSetDialog.h"
#include "GreatDomainSetDialog.h"
#include "GreatIpSetDialog.h"

#include "SetPageModel.h"

#include "ShowEditor.h"

#include <utility>

namespace routing {

namespace {

// Shows the editor; its result once Save got one, none when it was closed otherwise.
template <typename Editor>
QCoro::Task<std::optional<typename decltype(std::declval<Editor&>().result())::value_type>> present(
    RoutingEditorPlace place, std::unique_ptr<Editor> editor, QString title, bool showSave,
    settings::AppLocalizations texts) {
    using Result = typename decltype(std::declval<Editor&>().result())::value_type;
    // Shared between the save callback, which fills it, and this coroutine, which reads it after
    // the wait. Either may hold it last.
    auto result = std::make_shared<std::optional<Result>>();
    // Taken before the editor is moved into showEditor, as the unique_ptr is empty afterwards.
    Editor* shown = editor.get();
    ui::EditorOptions options;
    options.title = std::move(title);
    options.showSave = showSave;
    // Called only while the editor is shown, so `shown` is alive.
    options.onSave = [shown, result] {
        *result = shown->result();
        // False tells showEditor that the dialog had no result to give.
        return result->has_value();
    };
    const bool saved = co_await ui::showEditor(place.window, place.width, place.pages, std::move(editor),
                                               std::move(options), texts);
    // What counts is how the editor closed, not whether a result was stored.
    if (!saved) co_return std::nullopt;
    co_return std::optional<Result>(*result);
}

// Picks the new or edit pair first and leaves the language to texts. The literals are UTF-8 bytes,
// so they go through fromUtf8 to keep the Chinese text intact.
QString title(bool isNew, const settings::AppLocalizations& texts, const char* newZh, const char* newEn,
              const char* editZh, const char* editEn) {
    return isNew ? texts.text(QString::fromUtf8(newZh), QString::fromUtf8(newEn))
                 : texts.text(QString::fromUtf8(editZh), QString::fromUtf8(editEn));
}

} // namespace

QCoro::Task<> editAtomicDomainSet(RoutingViewServices services, std::shared_ptr<SetPageModel> page,
                                  std::optional<db::AtomicDomainSet> set, bool showSave,
                                  settings::AppLocalizations texts) {
    // Asked before the dialog is built, so without a place no editor is created.
    const std::optional<RoutingEditorPlace> place = services.place();
    if (!place) co_return;
    auto editor = std::make_unique<AtomicDomainSetDialog>(set, services.database, texts);
    const QString heading = title(!set, texts, "创建域名小集合", "Create Small Domain Set", "编辑域名小集合",
                                  "Edit Small Domain Set");
    const std::optional<db::AtomicDomainSet> result =
        co_await present(*place, std::move(editor), heading, showSave, texts);
    if (!result) co_return;
    // The old name comes from the set as it was opened, not from the result. Renaming "a" to "b"
    // passes "a" along with a result named "b", so the model can tell which set is meant.
    const std::optional<QString> oldName = set ? std::optional<QString>(set->name) : std::nullopt;
    co_await page->saveSmallDomainSet(oldName, *result);
}

QCoro::Task<> editGreatDomainSet(RoutingViewServices services, std::shared_ptr<SetPageModel> page,
                                 std::optional<db::GreatDomainSet> set, settings::AppLocalizations texts) {
    const std::optional<RoutingEditorPlace> place = services.place();
    if (!place) co_return;
    // The dialog edits the config alone, not the whole database row, so the row's name is read
    // from set again below.
    const std::optional<x::GreatDomainSetConfig> config =
        set ? std::optional<x::GreatDomainSetConfig>(set->set) : std::nullopt;
    // The choice of sets comes from the page's state at the moment of opening.
    auto editor = std::make_unique<GreatDomainSetDialog>(config, page->state().domainSets, texts);
    const QString heading = title(!set, texts, "创建域名大集合", "Create Great Domain Set", "编辑域名大集合",
                                  "Edit Great Domain Set");
    // Save is always offered for a great set, while the small set editors leave that to their
    // caller through showSave.
    const std::optional<x::GreatDomainSetConfig> result =
        co_await present(*place, std::move(editor), heading, true, texts);
    if (!result) co_return;
    const std::optional<QString> oldName = set ? std::optional<QString>(set->name) : std::nullopt;
    co_await page->saveLargeDomainSet(oldName, *result);
}

// Follows the same steps as the small domain set, and the result is a whole row ready for
// saveSmallIpSet.
QCoro::Task<> editAtomicIpSet(RoutingViewServices services, std::shared_ptr<SetPageModel> page,
                              std::optional<db::AtomicIpSet> set, bool showSave, settings::AppLocalizations texts) {
    const std::optional<RoutingEditorPlace> place = services.place();
    if (!place) co_return;
    auto editor = std::make_unique<AtomicIpSetDialog>(set, services.database, texts);
    const QString heading =
        title(!set, texts, "创建IP小集合", "Create IP Small Set", "编辑IP小集合", "Edit IP Small Set");
    const std::optional<db::AtomicIpSet> result = co_await present(*place, std::move(editor), heading, showSave, texts);
    if (!result) co_return;
    const std::optional<QString> oldName = set ? std::optional<QString>(set->name) : std::nullopt;
    co_await page->saveSmallIpSet(oldName, *result);
}

QCoro::Task<> editGreatIpSet(RoutingViewServices services, std::shared_ptr<SetPageModel> page,
                             std::optional<db::GreatIpSet> set, settings::AppLocalizations texts) {
    const std::optional<RoutingEditorPlace> place = services.place();
    if (!place) co_return;
    // An empty set stays an empty config, which is how the dialog is told to start a new one.
    const std::optional<x::GreatIPSetConfig> config =
        set ? std::optional<x::GreatIPSetConfig>(set->greatIpSetConfig) : std::nullopt;
    // Unlike the great domain set, this dialog is given services.sets and not a list from the
    // page's state.
    auto editor = std::make_unique<GreatIpSetDialog>(config, services.sets, texts);
    const QString heading =
        title(!set, texts, "创建IP大集合", "Create Great IP Set", "编辑IP大集合", "Edit Great IP Set");
    const std::optional<x::GreatIPSetConfig> result = co_await present(*place, std::move(editor), heading, true, texts);
    if (!result) co_return;
    const std::optional<QString> oldName = set ? std::optional<QString>(set->name) : std::nullopt;
    co_await page->saveLargeIpSet(oldName, *result);
}

} // namespace routing
