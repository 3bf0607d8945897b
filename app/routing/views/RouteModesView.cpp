/*
 * Shows the route modes as a row of chips above the rules of the chosen one. Clicks, additions,
 * edits and deletions go to the list model, and the state it publishes comes back through
 * applyState, which picks the visible face, syncs the chips and fills the matching rule list.
 * Chips are known by string keys: chipKey writes them, while customIdOf and chipClicked read them
 * back. Work that waits for a dialog runs as a detached coroutine and checks a QPointer to the
 * view before touching it again.
 */
#include "RouteModesView.h"

#include "NewRouteModeDialog.h"
#include "RouterRuleLists.h"

#include "Card.h"
#include "ChoiceChips.h"
#include "ConfirmDialog.h"
#include "SidewaysStrip.h"
#include "Detach.h"
#include "FailureText.h"
#include "MakeChild.h"
#include "MenuPlacement.h"

#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QEvent>
#include <QPointer>
#include <QScrollArea>
#include <QShowEvent>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleHints>
#include <QToolButton>
#include <QVBoxLayout>

namespace routing {

namespace {

// applyState walks this array, so a built-in mode gets a chip only if it is listed here, and these
// come before the custom modes in the key list.
constexpr settings::DefaultRouteMode kBuiltIn[] = {settings::DefaultRouteMode::black, settings::DefaultRouteMode::white,
                                                   settings::DefaultRouteMode::proxyAll};

// Reads the id out of a custom chip's key: "c42" gives 42, while a built-in key such as "b1" gives
// nothing. Callers use the empty result to tell the two kinds apart.
std::optional<std::int64_t> customIdOf(const QString& key) {
    if (!key.startsWith(QLatin1Char('c'))) return std::nullopt;
    return key.mid(1).toLongLong();
}

} // namespace

// The leading letter keeps the two number ranges apart: a built-in mode with enum value 1 becomes
// "b1" and a custom mode with id 1 becomes "c1". customIdOf and chipClicked rely on this form, so
// change all three together.
QString RouteModesView::chipKey(const ChosenRouteMode& mode) {
    if (const auto* builtIn = std::get_if<settings::DefaultRouteMode>(&mode))
        return QStringLiteral("b%1").arg(static_cast<int>(*builtIn));
    return QStringLiteral("c%1").arg(std::get<std::int64_t>(mode));
}

// Builds a stack of three faces (busy bar, message, content), of which applyState shows one at a
// time. The widgets must all exist before the first applyState call at the end, because it writes
// to them.
RouteModesView::RouteModesView(db::AppDatabase& database, RouteModeActions& actions, const RoutingEditorPlace& place,
                               const settings::AppLocalizations& texts, QWidget* parent)
    : ui::Page(parent), m_database(database), m_place(place), m_texts(texts), m_model(actions) {
    setObjectName(QStringLiteral("routeModesView"));
    auto outer = std::make_unique<QVBoxLayout>();
    outer->setContentsMargins(0, 0, 0, 0);
    m_faces = ui::makeChild<QStackedWidget>(this);
    m_loading = ui::makeChild<QProgressBar>(m_faces);
    m_loading->setObjectName(QStringLiteral("routeModesLoading"));
    m_loading->setRange(0, 0);  // busy, with no end known
    m_loading->setTextVisible(false);
    m_loading->setMaximumWidth(160);
    m_faces->addWidget(m_loading);
    m_message = ui::makePlainLabel(m_faces, QStringLiteral("routeModesMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_faces->addWidget(m_message);

    m_content = ui::makeChild<QWidget>(m_faces);
    QWidget* content = m_content;
    auto column = std::make_unique<QVBoxLayout>();
    column->setContentsMargins(0, 0, 0, 0);
    auto chipRow = std::make_unique<QHBoxLayout>();
    auto* chipScroll = ui::makeChild<ui::SidewaysStrip>(content);
    m_chipScroll = chipScroll;
    m_chips = ui::makeChild<ui::ChoiceChips>(chipScroll);
    m_chips->setObjectName(QStringLiteral("routeModeChips"));
    chipScroll->setWidget(m_chips);
    connect(m_chips, &ui::ChoiceChips::chipClicked, this, &RouteModesView::chipClicked);
    chipRow->addWidget(chipScroll, 1);
    m_add = ui::makeChild<QToolButton>(content);
    m_add->setObjectName(QStringLiteral("addRouteMode"));
    m_add->setText(QStringLiteral("+"));
    m_add->setProperty("flat", true);
    connect(m_add, &QToolButton::clicked, this, [this] {
        const QPointer<RouteModesView> self(this);
        // The coroutine is a lambda without captures and takes all it needs as parameters.
        // Parameters are copied into the coroutine frame, whereas captures would die with the
        // lambda object when the click handler returns, while the dialog is still open.
        auto adding = [](QPointer<RouteModesView> view, QWidget& window,
                         settings::AppLocalizations texts) -> QCoro::Task<> {
            std::optional<NewRouteModeChoice> choice = co_await NewRouteModeDialog::ask(window, texts);
            // The view may have been destroyed while the dialog was open, and the model is its
            // member, so this check must come before the model is used.
            if (!view) co_return;
            QCoro::Task<> add = view->m_model.add(std::move(choice));
            co_await std::move(add);
        };
        engine::detach(adding(self, m_place.window, m_texts), QStringLiteral("addRouteMode"));
    });
    chipRow->addWidget(m_add);
    column->addLayout(chipRow.release());

    m_rulesScroll = ui::makeChild<QScrollArea>(content);
    m_rulesScroll->setObjectName(QStringLiteral("routeModeRules"));
    m_rulesScroll->setWidgetResizable(true);
    m_rulesScroll->setFrameShape(QFrame::NoFrame);
    // Both rule lists share this stack inside one scroll area. The read-only list is made now, and
    // the custom editor joins it when a custom mode is first chosen.
    m_rules = ui::makeChild<QStackedWidget>(m_rulesScroll);
    // The mode given here is only a starting value; applyState sets the chosen one through
    // setMode.
    m_defaultRules = ui::makeChild<DefaultRouterRulesView>(m_rules, database, settings::DefaultRouteMode::black, place,
                                                           texts);
    m_rules->addWidget(m_defaultRules);
    m_rulesScroll->setWidget(m_rules);
    column->addWidget(m_rulesScroll, 1);
    content->setLayout(column.release());
    m_faces->addWidget(content);
    outer->addWidget(m_faces);
    setLayout(outer.release());

    m_longPress.setSingleShot(true);
    m_longPress.setInterval(QApplication::styleHints()->mousePressAndHoldInterval());
    // The chip's pressed signal carries no position, so the menu opens where the pointer is when
    // the timer fires.
    connect(&m_longPress, &QTimer::timeout, this, [this] { openMenu(m_pressedKey, QCursor::pos()); });

    m_stateSub = m_model.states().subscribe([this](const RouteModeListState& state) { applyState(state); });
    // Applies the state that stands now by hand; later ones, such as the result of the load
    // started next, arrive through the subscription.
    applyState(m_model.state());
    engine::detach(m_model.load(), QStringLiteral("loadRouteModes"));
}

void RouteModesView::showEvent(QShowEvent* event) {
    ui::Page::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimized window is
    // restored, and needs no new read. The isLoading check keeps a show from starting a second
    // read while one is running, such as the constructor's own.
    if (!event->spontaneous() && !m_model.state().isLoading) engine::detach(m_model.load(), QStringLiteral("loadRouteModes"));
}

QWidget* RouteModesView::shownRules() const { return m_rules->currentWidget(); }

// Applying the current state again renames the built-in chips and rewrites a shown error in the
// new language. The custom editor stays null until a custom mode has been chosen, hence the check.
void RouteModesView::retranslate(const settings::AppLocalizations& texts) {
    m_texts = texts;
    m_defaultRules->retranslate(texts);
    if (m_customRules) m_customRules->retranslate(texts);
    applyState(m_model.state());
}

void RouteModesView::chipClicked(const QString& key) {
    m_longPress.stop();
    if (const auto id = customIdOf(key)) {
        m_model.choose(*id);
        return;
    }
    // What is left is a built-in key, so the digits after the letter are the enum value: "b2"
    // gives the mode whose value is 2.
    m_model.choose(static_cast<settings::DefaultRouteMode>(key.mid(1).toInt()));
}

void RouteModesView::openMenu(const QString& key, const QPoint& globalPos) {
    const auto id = customIdOf(key);
    // Built-in modes cannot be deleted, so their keys open no menu.
    if (!id) return;
    auto* menu = ui::makeChild<QMenu>(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* remove = menu->addAction(m_texts.text(QStringLiteral("删除"), QStringLiteral("Delete")));
    // The menu remembers the id, not the chip or the row, because a new state may replace either
    // while the menu is open.
    const std::int64_t which = *id;
    connect(remove, &QAction::triggered, this, [this, which] {
        engine::detach(deleteAfterAsking(QPointer<RouteModesView>(this), which), QStringLiteral("deleteRouteMode"));
    });
    ui::popupMenuAt(*menu, globalPos);
    emit menuShown();
}

// Static, with the view as a QPointer, because the view can be destroyed while the question is
// open. The name and the texts are copied before the first co_await for the same reason. If no row
// has the id, the name in the question stays empty.
QCoro::Task<> RouteModesView::deleteAfterAsking(QPointer<RouteModesView> self, std::int64_t id) {
    QString name;
    for (const db::CustomRouteMode& row : self->m_model.state().customModes)
        if (row.id == id) name = row.name;
    const settings::AppLocalizations texts = self->m_texts;
    const bool confirmed = co_await ui::confirmDialog(
        *self->window(), texts.text(QStringLiteral("删除路由模式?"), QStringLiteral("Delete Route Mode?")),
        texts.text(QStringLiteral("路由模式“%1”及其全部规则将被删除。正在使用它的连接会切换到黑名单模式。"),
                   QStringLiteral("The route mode \u201c%1\u201d and all its rules will be deleted. A connection that "
                                  "uses it switches to Black List."))
            .arg(name),
        texts.text(QStringLiteral("删除"), QStringLiteral("Delete")), texts);
    // After the wait the view is checked again, because the model to call lives inside it.
    if (!confirmed || !self) co_return;
    co_await self->m_model.remove(id);
}

// Loading wins over an error, and an error over content: while isLoading is true the error text is
// not looked at, and in both cases the chips and rules keep what they had. With neither set, the
// chips are synced first and then the rules of the chosen mode are shown.
void RouteModesView::applyState(const RouteModeListState& state) {
    if (state.isLoading) {
        m_faces->setCurrentWidget(m_loading);
        return;
    }
    if (!state.error.isEmpty()) {
        m_message->setText(settings::failureMessage(
            m_texts, m_texts.text(QStringLiteral("无法载入路由模式"), QStringLiteral("Cannot load the route modes")),
            state.error));
        m_faces->setCurrentWidget(m_message);
        return;
    }
    m_faces->setCurrentWidget(m_content);
    // Gathers the key of each mode in this state; chips whose key is missing from it, such as that
    // of a deleted mode, are removed after the loops.
    QStringList keys;
    for (settings::DefaultRouteMode mode : kBuiltIn) {
        const QString key = chipKey(mode);
        m_chips->setChip(key, displayNameOfDefaultRouteMode(mode, m_texts));
        keys.append(key);
    }
    for (const db::CustomRouteMode& row : state.customModes) {
        const QString key = chipKey(row.id);
        m_chips->setChip(key, row.name);
        keys.append(key);
        QPushButton* chip = m_chips->chip(key);
        // The policy doubles as a mark that this chip is already wired. A chip stays across
        // states, so without the check each new state would connect it again and one gesture would
        // open several menus.
        if (chip->contextMenuPolicy() != Qt::CustomContextMenu) {
            chip->setContextMenuPolicy(Qt::CustomContextMenu);
            // The signal gives the point in the chip's own coordinates, while openMenu needs
            // global ones.
            connect(chip, &QWidget::customContextMenuRequested, this,
                    [this, chip, key](const QPoint& at) { openMenu(key, chip->mapToGlobal(at)); });
            // One timer serves all the chips, so the press records which key the menu will be for;
            // a release before the interval ends stops it.
            connect(chip, &QPushButton::pressed, this, [this, key] {
                m_pressedKey = key;
                m_longPress.start();
            });
            connect(chip, &QPushButton::released, &m_longPress, &QTimer::stop);
        }
    }
    m_chips->removeChipsExcept(keys);
    m_chips->setSelected(chipKey(state.chosen));

    if (const auto* builtIn = std::get_if<settings::DefaultRouteMode>(&state.chosen)) {
        m_defaultRules->setMode(*builtIn);
        showRules(m_defaultRules);
        return;
    }
    const std::int64_t id = std::get<std::int64_t>(state.chosen);
    const auto row = std::find_if(state.customModes.begin(), state.customModes.end(),
                                  [id](const db::CustomRouteMode& mode) { return mode.id == id; });
    // A chosen id without a row leaves the rule list as it was; there is no row to read past this
    // point.
    if (row == state.customModes.end()) return;
    // The editor is made for the first custom mode shown and then reused for the others. Its
    // callback hands each edited row to the model to be saved.
    if (!m_customRules) {
        m_customRules = ui::makeChild<CustomRouterRulesEditor>(
            m_rules, m_database, m_place, *row,
            [this](const db::CustomRouteMode& edited) {
                engine::detach(m_model.save(edited), QStringLiteral("saveRouteMode"));
            },
            m_texts);
        m_rules->addWidget(m_customRules);
    } else {
        // Runs on each state that has a custom mode chosen; setRow returns early when the id and
        // rules are unchanged, so the rows are not rebuilt for nothing.
        m_customRules->setRow(*row);
    }
    showRules(m_customRules);
}

// A stacked layout takes its height from the tallest page but counts a page with an Ignored
// vertical policy as zero. With pages of 900 and 200 pixels and the second one shown, the stack
// therefore asks for 200 and not 900.
void RouteModesView::showRules(QWidget* rules) {
    // The hidden list must not keep the scroll area as tall as itself.
    for (int i = 0; i < m_rules->count(); ++i) {
        QWidget* page = m_rules->widget(i);
        const QSizePolicy::Policy vertical = page == rules ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        page->setSizePolicy(QSizePolicy::Preferred, vertical);
    }
    m_rules->setCurrentWidget(rules);
    // The stack is sized anew from the policies just set, after the page has changed.
    m_rules->adjustSize();
}

} // namespace routing
