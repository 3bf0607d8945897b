/*
 * Turns each NodeListEvent into one coroutine and stops its failures at a single boundary.
 * handle() picks the handler by the event's type, pairs it with a log name and an optional
 * message, and passes the work to guarded() when it may wait or to guardedNow() when it runs
 * straight through. Both give true on success; an exception becomes a log line, a message if the
 * event has a text, and false. guarded() may then read the shown nodes again, but tests m_alive
 * first, since the list can go while the work waits.
 */
#include "NodeListControllerImpl.h"
#include "NodeTests.h"

#include "MessageHost.h"

#include "AppError.h"
#include "Detach.h"
#include "Log.h"

#include <exception>
#include <utility>

// How each event is handled, and the boundary where its failure stops.

namespace nodes {
namespace {

// Chosen per event in handle(). The subscription text is the one with a %1, which reportFailure()
// fills from the subject.
const FailureText kLoadFailed{"加载节点失败", "Failed to load nodes"};
const FailureText kAddFailed{"添加节点失败", "Failed to add nodes"};
const FailureText kUpdateFailed{"更新节点失败", "Failed to update the node"};
const FailureText kDeleteFailed{"删除节点失败", "Failed to delete nodes"};
const FailureText kAddGroupFailed{"添加分组失败", "Failed to add the group"};
const FailureText kDeleteSubscriptionFailed{"删除订阅“%1”失败", "Failed to delete the subscription \"%1\""};
const FailureText kDeleteGroupFailed{"删除分组失败", "Failed to delete the group"};
const FailureText kAddToGroupFailed{"添加至分组失败", "Failed to add to the group"};
const FailureText kSelectFailed{"选择节点失败", "Failed to select the node"};
const FailureText kChangeFailed{"更改失败", "Failed to apply the change"};
const FailureText kTestFailed{"节点测试失败", "Failed to test nodes"};
const FailureText kSpeedTestFailed{"测速失败", "Failed to test speed"};
const FailureText kAreaFailed{"更新地区失败", "Failed to update areas"};

// Joins the lambdas into one callable so that std::visit picks by the event's type. An alternative
// of the variant without a matching lambda does not compile, so a new event cannot be forgotten
// here.
template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
// Lets the base list be deduced from the lambdas, whose types have no names to write out.
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

// Rethrows the stored exception to get its type back. The pointer must hold an exception, as
// rethrowing a null one is undefined; a thrown value not derived from std::exception gives a fixed
// text.
QString failureOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return engine::errorText(e);
    } catch (...) {
        return QStringLiteral("unknown exception");
    }
}

// Uses no member of the list, so guarded() can still call it when the list is gone. A failed
// DeleteNodes gives "DeleteNodes error: " and then the error text.
void logFailure(const QString& event, const QString& error) {
    const QString line = event + QStringLiteral(" error");
    engine::logError(line + QStringLiteral(": ") + error);
}

} // namespace

void NodeListController::Impl::start(NodeListEvent event) {
    // handle() catches every failure itself; the name only marks what could not.
    engine::detach(handle(std::move(event)), QStringLiteral("NodeListEvent"));
}

// Not a coroutine itself: the event ends when this returns, which may be at the work's first wait.
// So the lambdas move or copy what they need into the tasks, and none may leave a reference to e
// behind. The bool passed to guarded() asks for a reload after a failure; it is true for node
// adds, updates, deletes and selection changes, whose failure can leave the table and the database
// apart.
QCoro::Task<bool> NodeListController::Impl::handle(NodeListEvent event) {
    using S = QString;
    return std::visit(
        Overloaded{
            [this](LoadNodes) { return guarded(S("LoadNodes"), kLoadFailed, false, loadNodes()); },
            [this](ChangeNodeView& e) {
                return guarded(S("ChangeNodeView"), kLoadFailed, false, changeNodeView(std::move(e.view)));
            },
            [this](SortNodes& e) {
                return guarded(S("SortNodes"), kChangeFailed, false, sortNodes(e.sort));
            },
            [this](SetVisibleColumns& e) {
                return guardedNow(S("SetVisibleColumns"), kChangeFailed, [this, e] { setVisibleColumns(e); });
            },
            [this](AddNode& e) { return guarded(S("AddNode"), kAddFailed, true, addNode(std::move(e.row))); },
            [this](AddNodes& e) {
                return guarded(S("AddNodes"), kAddFailed, true, addNodes(std::move(e.rows), std::move(e.group), e.showGroup));
            },
            [this](UpdateNode& e) {
                return guarded(S("UpdateNode"), kUpdateFailed, true, updateNode(std::move(e.row)));
            },
            // The core asked for it: nothing to show the user.
            [this](ReloadNode e) { return guarded(S("ReloadNode"), std::nullopt, false, reloadNode(e.id)); },
            [this](DeleteNodes& e) {
                return guarded(S("DeleteNodes"), kDeleteFailed, true, deleteNodes(std::move(e.ids)));
            },
            [this](DeleteUnusableNodes) {
                return guarded(S("DeleteUnusableNodes"), kDeleteFailed, true, deleteUnusableNodes());
            },
            [this](AddNodeGroup& e) {
                return guarded(S("AddNodeGroup"), kAddGroupFailed, false, addNodeGroup(std::move(e.name)));
            },
            [this](DeleteNodeGroup& e) {
                return guarded(S("DeleteNodeGroup"), kDeleteGroupFailed, false, deleteNodeGroup(std::move(e.group)));
            },
            [this](AddCheckedNodesToGroup& e) {
                return guarded(S("AddCheckedNodesToGroup"), kAddToGroupFailed, false,
                               addCheckedNodesToGroup(std::move(e.group)));
            },
            [this](DeleteSubscriptionNodes& e) {
                // The name is copied before the call: the order in which arguments are evaluated
                // is not fixed, so reading it beside the move of e.subscription could find it
                // already emptied. With the name Home, the English text becomes: Failed to delete
                // the subscription "Home".
                FailureText text = kDeleteSubscriptionFailed;
                text.subject = e.subscription.name;
                return guarded(S("DeleteSubscriptionNodes"), std::move(text), true,
                               deleteSubscriptionNodes(std::move(e.subscription)));
            },
            [this](SelectNode& e) {
                return guarded(S("SelectNode"), kSelectFailed, true, selectNode(std::move(e.row), e.selected));
            },
            [this](KeepSingleSelection) {
                return guarded(S("KeepSingleSelection"), kSelectFailed, true, keepSingleSelection());
            },
            [this](ManualSelectorModeChosen) {
                // Changes nothing, yet every listener hears of it.
                return guardedNow(S("ManualSelectorModeChosen"), kChangeFailed, [this] { publish(); });
            },
            [this](SetMultiSelectMode e) {
                return guardedNow(S("SetMultiSelectMode"), kChangeFailed, [this, e] { setMultiSelectMode(e.on); });
            },
            [this](ToggleNodeChecked& e) {
                return guardedNow(S("ToggleNodeChecked"), kChangeFailed, [this, row = e.row] { toggleNodeChecked(row); });
            },
            [this](CheckAllNodes e) {
                return guardedNow(S("CheckAllNodes"), kChangeFailed, [this, e] { checkAllNodes(e.checked); });
            },
            [this](DragCheckNodes& e) {
                return guardedNow(S("DragCheckNodes"), kChangeFailed, [this, e] { dragCheckNodes(e.row, e.position); });
            },
            [this](TestNodes& e) {
                return guarded(S("TestNodes"), kTestFailed, false, m_tests->testNodes(std::move(e.rows)));
            },
            [this](SpeedTestNodes& e) {
                return guarded(S("SpeedTestNodes"), kSpeedTestFailed, false, m_tests->speedTestNodes(std::move(e.rows)));
            },
            [this](PopulateCountries) {
                return guarded(S("PopulateCountries"), kAreaFailed, false, m_tests->populateCountries());
            },
            // Raised by the updater, not by the user.
            [this](UpdateMissingCountries) {
                return guarded(S("UpdateMissingCountries"), std::nullopt, false, m_tests->updateMissingCountries());
            },
        },
        event);
}

// Name, text and task are taken by value, so they stay in this coroutine's frame across the waits.
// QCoro tasks start when called, so the work has already run to its first wait by now; whatever it
// threw is kept in the task and comes out at the co_await. The flag hides the member function of
// the same name, hence the this-> at the call below.
QCoro::Task<bool> NodeListController::Impl::guarded(QString event, std::optional<FailureText> text,
                                                    bool reloadAfterFailure, QCoro::Task<> work) {
    const std::weak_ptr<int> alive = m_alive;
    // Carried out of the catch block because C++ forbids co_await inside a handler, and the reload
    // has to be awaited.
    std::exception_ptr error;
    try {
        co_await std::move(work);
        // The work stops early once the list is gone.
        co_return !alive.expired();
    } catch (...) {
        error = std::current_exception();
    }
    // This test comes before reportFailure(), which reads m_services and so needs the list to
    // exist.
    if (alive.expired()) {
        // No list is left to show it or to read again.
        logFailure(event, failureOf(error));
        co_return false;
    }
    reportFailure(event, text, failureOf(error));
    // What was shown before the failure may not be what is stored.
    if (reloadAfterFailure) co_await this->reloadAfterFailure(event);
    // A reload that succeeds brings the table up to date, but the event itself still failed.
    co_return false;
}

// For work that does not wait. There is no co_await here, so it is finished before the caller gets
// the task back, and no m_alive test is needed.
QCoro::Task<bool> NodeListController::Impl::guardedNow(QString event, std::optional<FailureText> text,
                                                       std::function<void()> work) {
    try {
        work();
        co_return true;
    } catch (...) {
        reportFailure(event, text, failureOf(std::current_exception()));
    }
    co_return false;
}

// The log line is written for every failure; events without a text, such as ReloadNode, stop there
// and show nothing.
void NodeListController::Impl::reportFailure(const QString& event, const std::optional<FailureText>& text,
                                             const QString& error) {
    logFailure(event, error);
    if (!text) return;
    QString zh = QString::fromUtf8(text->zh);
    QString en = QString::fromUtf8(text->en);
    if (!text->subject.isEmpty()) {
        zh = zh.arg(text->subject);
        en = en.arg(text->subject);
    }
    m_services.messages.showFailure(zh, en, error, kNodeMessageDuration);
}

// A failure of this reload is logged, as in "AddNode reload error: ...", and goes no further: the
// first failure was already reported, and a throw here would escape guarded(). After the wait it
// uses its own copy of the name and no member, so it needs no m_alive test.
QCoro::Task<> NodeListController::Impl::reloadAfterFailure(QString event) {
    std::exception_ptr error;
    try {
        co_await reloadShown();
        co_return;
    } catch (...) {
        error = std::current_exception();
    }
    const QString line = event + QStringLiteral(" reload error");
    const QString failure = failureOf(error);
    engine::logError(line + QStringLiteral(": ") + failure);
}

// Shows nothing when there are no localizations to pick the language from.
void NodeListController::Impl::showText(const QString& zh, const QString& en) {
    if (const auto texts = m_services.messages.localizations())
        m_services.messages.showSnackBar(texts->text(zh, en), kNodeMessageDuration);
}

} // namespace nodes
