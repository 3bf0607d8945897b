/*
 * Lays out the log's search field, filter chips, menu and scroll button, and turns their use into
 * signals. The bar does not decide the filter itself: a click only asks for a change, and
 * applyState later shows the result. The owner therefore has to call applyState after each change,
 * and applyLook for the labels and icons, which the constructor leaves blank. A change of width
 * only moves the same widgets between two rows.
 */
#include "LogFilterBar.h"

#include "LogBadges.h"
#include "LogIcons.h"

#include "AppLocalizations.h"
#include "MakeChild.h"
#include "MenuPlacement.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace logs {
namespace {

constexpr int kSearchMaxWidth = 360;
constexpr int kSearchHeight = 40;

QPushButton* filterChip(QWidget* parent, const char* name) {
    auto* chip = ui::makeChild<QPushButton>(parent);
    chip->setObjectName(QString::fromLatin1(name));
    chip->setProperty("chip", true);
    chip->setCheckable(true);
    chip->setCursor(Qt::PointingHandCursor);
    return chip;
}

QToolButton* iconButton(QWidget* parent, const char* name) {
    auto* button = ui::makeChild<QToolButton>(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setProperty("flat", true);
    button->setIconSize(QSize(22, 22));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The chip's label in its badge's colours; the theme's sheet draws its frame.
void paintChip(QPushButton* chip, const Badge& badge) {
    // The text colour is the same in both states, and the container colour fills the chip only
    // while it is checked.
    chip->setStyleSheet(QStringLiteral("QPushButton { color: %1; } QPushButton:checked { background: %2; color: %1; }")
                            .arg(badge.colors.onContainer.name(), badge.colors.container.name()));
    chip->setText(badge.text);
}

} // namespace

LogFilterBar::LogFilterBar(const QString& searchText, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("logFilterBar"));
    m_search = ui::makeChild<QLineEdit>(this);
    m_search->setObjectName(QStringLiteral("logSearch"));
    // Set before the signal is connected, so restoring the earlier text does not announce a
    // search.
    m_search->setText(searchText);
    m_search->setMaximumWidth(kSearchMaxWidth);
    m_search->setFixedHeight(kSearchHeight);
    m_search->setClearButtonEnabled(false);
    m_search->addAction(logIcon(QStringLiteral("search"), palette().color(QPalette::PlaceholderText), 20),
                        QLineEdit::LeadingPosition);
    connect(m_search, &QLineEdit::textChanged, this, &LogFilterBar::searchChanged);
    // Return sends the text again even though it has not changed, which textChanged would not do.
    connect(m_search, &QLineEdit::returnPressed, this, [this] { emit searchChanged(m_search->text()); });

    m_chips = ui::makeChild<QWidget>(this);
    m_chips->setObjectName(QStringLiteral("logChips"));
    auto ownedChipRow = std::make_unique<QHBoxLayout>();
    QHBoxLayout* chipRow = ownedChipRow.get();
    m_chips->setLayout(ownedChipRow.release());
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(6);
    m_direct = filterChip(m_chips, "chip_direct");
    m_proxy = filterChip(m_chips, "chip_proxy");
    m_reject = filterChip(m_chips, "chip_reject");
    m_problems = iconButton(m_chips, "chip_problems");
    m_problems->setCheckable(true);
    // The casts give the list one element type, as the buttons are of two classes.
    for (QWidget* chip : {static_cast<QWidget*>(m_direct), static_cast<QWidget*>(m_proxy),
                          static_cast<QWidget*>(m_reject), static_cast<QWidget*>(m_problems)})
        chipRow->addWidget(chip);
    // A chip shows the state that comes back, not its own click.
    const auto clickedOnly = [](QAbstractButton* chip, auto signal, LogFilterBar* bar) {
        // Qt has already flipped a checkable button when clicked arrives, so the handler flips it
        // back and then emits. With Direct on, a click turns it off, this turns it on again, and
        // applyState turns it off if the new state says so. The order matters: a listener may
        // apply the state during the emit, and flipping afterwards would undo it. setChecked does
        // not emit clicked, so there is no loop.
        connect(chip, &QAbstractButton::clicked, bar, [chip, bar, signal] {
            chip->setChecked(!chip->isChecked());
            emit(bar->*signal)();
        });
    };
    clickedOnly(m_direct, &LogFilterBar::showDirectToggled, this);
    clickedOnly(m_proxy, &LogFilterBar::showProxyToggled, this);
    clickedOnly(m_reject, &LogFilterBar::showRejectToggled, this);
    clickedOnly(m_problems, &LogFilterBar::problemsOnlyToggled, this);

    m_menuButton = iconButton(this, "logMenuButton");
    m_menu = ui::makeChild<QMenu>(m_menuButton);
    // The actions start without text, because their labels depend on the state and the language;
    // applyState fills them in.
    m_showAppAction = m_menu->addAction(QString());
    m_showHandlerAction = m_menu->addAction(QString());
    ui::setButtonMenu(*m_menuButton, *m_menu);
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    // Asks for the opposite of the last applied state. m_showApp itself changes only in
    // applyState, so a request that is not granted leaves the menu as it was.
    connect(m_showAppAction, &QAction::triggered, this, [this] { emit showAppChanged(!m_showApp); });
    connect(m_showHandlerAction, &QAction::triggered, this, [this] { emit showHandlerChanged(!m_showHandler); });

    m_scrollToEnd = iconButton(this, "logScrollToEnd");
    connect(m_scrollToEnd, &QToolButton::clicked, this, &LogFilterBar::scrollToEndRequested);

    auto rows = std::make_unique<QVBoxLayout>();
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    auto firstRow = std::make_unique<QHBoxLayout>();
    firstRow->setSpacing(8);
    auto secondRow = std::make_unique<QHBoxLayout>();
    // Kept before ownership moves to the outer layout, because placeWidgets refills these rows
    // later.
    m_firstRow = firstRow.get();
    m_secondRow = secondRow.get();
    rows->addLayout(firstRow.release());  // owned by rows
    rows->addLayout(secondRow.release());
    setLayout(rows.release());
    // Needs all widgets and both rows in place; m_wide is still false, so the bar starts with two
    // rows.
    placeWidgets();
}

// Callers may pass the width state on every resize; the rows are rebuilt only when it really
// changes.
void LogFilterBar::setWide(bool wide) {
    if (wide == m_wide) return;
    m_wide = wide;
    placeWidgets();
}

void LogFilterBar::placeWidgets() {
    // Emptying both rows first also removes the old stretches, which would otherwise pile up with
    // each change. takeAt hands over the layout item and returns null when the row is empty, which
    // ends the loop.
    for (QHBoxLayout* row : {m_firstRow, m_secondRow}) {
        // The widgets stay; only their places in the rows go.
        while (std::unique_ptr<QLayoutItem> item{row->takeAt(0)}) {}
    }
    m_firstRow->addWidget(m_search, 1);
    if (m_wide) m_firstRow->addWidget(m_chips);
    m_firstRow->addWidget(m_menuButton);
    m_firstRow->addWidget(m_scrollToEnd);
    // Equal stretches on both sides keep the chips centred. In the wide layout the second row
    // stays empty.
    if (!m_wide) {
        m_secondRow->addStretch(1);
        m_secondRow->addWidget(m_chips);
        m_secondRow->addStretch(1);
    }
}

// Colours are baked into style sheets and icons here, so a new theme or language shows only after
// another call.
void LogFilterBar::applyLook(const LogBadges& badges) {
    paintChip(m_direct, badges.direct);
    paintChip(m_proxy, badges.proxy);
    paintChip(m_reject, badges.reject);
    m_problems->setIcon(logIcon(QStringLiteral("problem"), badges.palette.errorText, 22));
    m_menuButton->setIcon(logIcon(QStringLiteral("menu"), palette().color(QPalette::Text), 22));
    m_scrollToEnd->setIcon(logIcon(QStringLiteral("scroll_end"), palette().color(QPalette::Text), 22));
}

// Safe to repeat with the same state: setChecked emits no clicked, so no request goes back out.
// The search field is left alone, so typing is not overwritten.
void LogFilterBar::applyState(const ConnectionLogState& state, const settings::AppLocalizations& t) {
    m_showApp = state.showApp;
    m_showHandler = state.showHandler;
    m_direct->setChecked(state.filter.showDirect);
    m_proxy->setChecked(state.filter.showProxy);
    m_reject->setChecked(state.filter.showReject);
    m_problems->setChecked(state.filter.problemsOnly);
    // A label names what the click will do, not the present state: while apps are shown it reads
    // "Hide App".
    const QString appText = state.showApp ? t.text(QStringLiteral("隐藏应用"), QStringLiteral("Hide App"))
                                          : t.text(QStringLiteral("显示应用"), QStringLiteral("Show App"));
    const QString handlerText = state.showHandler ? t.text(QStringLiteral("隐藏节点"), QStringLiteral("Hide Selector"))
                                                  : t.text(QStringLiteral("显示节点"), QStringLiteral("Show Handler"));
    if (m_showAppAction->text() != appText) m_showAppAction->setText(appText);
    if (m_showHandlerAction->text() != handlerText) m_showHandlerAction->setText(handlerText);
}

} // namespace logs
