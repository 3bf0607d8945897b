/*
 * Shows one stored node as a framed row of flag and name, kept in step with its database row, and
 * turns mouse gestures into requests for removal. The subscription made in the constructor
 * delivers either a row, drawn by showNode, or none, drawn by showDeleted. m_isLoaded and
 * m_isDeleted record which of the two is on screen, so that a repeated delivery can be skipped. A
 * context menu event and a held left button both lead to openMenu, whose entry emits the same
 * signal as a double click.
 */
#include "SelectorNodeChip.h"

#include "FlagIcons.h"
#include "NodeViewIcons.h"
#include "SelectorIcons.h"

#include "Card.h"
#include "Detach.h"
#include "HandlerRows.h"
#include "Log.h"
#include "MakeChild.h"
#include "MenuPlacement.h"
#include "OutboundRepository.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QStyleHints>

namespace nodes {
namespace {

constexpr int kIconSize = 18;
// The theme has no error colour of its own; the chip of a deleted node uses this red.
const QColor kErrorColor(0xba, 0x1a, 0x1a);

} // namespace

SelectorNodeChip::SelectorNodeChip(std::int64_t id, db::OutboundRepository& repository, FlagIcons& flags,
                                   const settings::AppLocalizations& texts, QWidget* parent)
    : QFrame(parent), m_id(id), m_flags(flags), m_texts(texts) {
    setObjectName(QStringLiteral("selectorNodeChip"));
    setFrameShape(QFrame::StyledPanel);
    auto row = std::make_unique<QHBoxLayout>();
    row->setContentsMargins(8, 4, 10, 4);
    row->setSpacing(6);
    m_flag = ui::makeChild<QLabel>(this);
    m_flag->setObjectName(QStringLiteral("selectorNodeFlag"));
    row->addWidget(m_flag);
    m_name = ui::makePlainLabel(this, QStringLiteral("selectorNodeName"));
    row->addWidget(m_name);
    setLayout(row.release());
    setVisible(false); // no space until the node is read

    // One hold opens one menu, after the press-and-hold time that the platform's style hints give.
    m_longPress.setSingleShot(true);
    m_longPress.setInterval(QApplication::styleHints()->mousePressAndHoldInterval());
    // The press point is kept in the chip's own coordinates and mapped only now, so the menu
    // follows a chip that has moved during the hold.
    connect(&m_longPress, &QTimer::timeout, this, [this] { openMenu(mapToGlobal(m_pressPos)); });
    // Renamed or deleted from another view, the chain shows it as it is now.
    m_watch = repository.watchHandler(m_id).subscribe(
        [this](const std::optional<db::OutboundHandler>& row) {
            if (row)
                showNode(db::rowHandlerTag(*row), row->countryCode);
            else
                showDeleted();
        },
        [](const engine::AppError& error) {
            engine::logError(QStringLiteral("LoadChainNode error: ") + error.text());
        });
}

QString SelectorNodeChip::text() const { return m_name->text(); }

void SelectorNodeChip::showNode(const QString& name, const QString& countryCode) {
    // Nothing on screen would change. The m_isLoaded test lets the first row through even if its
    // name and country are empty, like the initial values; the m_isDeleted test lets a row that is
    // there again replace the warning.
    if (m_isLoaded && !m_isDeleted && name == m_name->text() && countryCode == m_countryCode) return;
    if (m_icon) m_icon->hide();
    m_isDeleted = false;
    m_countryCode = countryCode;
    m_flag->setPixmap(m_flags.pixmapFor(countryCode));
    m_flag->show();
    m_name->setPalette(QPalette()); // back to the theme's colours
    m_name->setText(name);
    m_isLoaded = true;
    setVisible(true);
}

void SelectorNodeChip::showDeleted() {
    if (m_isDeleted) return;
    m_isDeleted = true;
    // The icon is made on the first deletion and then kept, hidden by showNode if the node
    // returns. Position 0 puts it before the flag, whose place it takes.
    if (!m_icon) {
        m_icon = ui::makeChild<IconView>(this, selectorIcon(QStringLiteral("warning"), kErrorColor), kIconSize);
        m_icon->setObjectName(QStringLiteral("selectorNodeWarning"));
        static_cast<QHBoxLayout*>(layout())->insertWidget(0, m_icon);
    }
    m_icon->show();
    m_flag->hide();
    QPalette palette = m_name->palette();
    palette.setColor(QPalette::WindowText, kErrorColor);
    m_name->setPalette(palette);
    // Writes the label by way of the language change: m_isDeleted is already set, so the text for
    // a deleted node goes in.
    retranslate(m_texts);
    m_isLoaded = true;
    setVisible(true);
}

void SelectorNodeChip::retranslate(const settings::AppLocalizations& texts) {
    m_texts = texts;
    // A live node's name is stored data and stays the same in every language.
    if (m_isDeleted) m_name->setText(m_texts.text(QStringLiteral("已删除的节点"), QStringLiteral("Deleted Node")));
}

void SelectorNodeChip::openMenu(const QPoint& globalPos) {
    // Owned by the chip and gone when it closes.
    auto* menu = ui::makeChild<QMenu>(this);
    menu->setObjectName(QStringLiteral("selectorNodeChipMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(m_texts.text(QStringLiteral("删除"), QStringLiteral("Delete")), this,
                    [this] { emit removeRequested(m_id); });
    ui::popupMenuAt(*menu, globalPos);
    emit menuShown();
}

void SelectorNodeChip::contextMenuEvent(QContextMenuEvent* event) {
    openMenu(event->globalPos());
    // Once accepted, the event does not go on to the parent widget.
    event->accept();
}

void SelectorNodeChip::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_pressPos = event->position().toPoint();
        m_longPress.start();
    }
    QFrame::mousePressEvent(event);
}

void SelectorNodeChip::mouseReleaseEvent(QMouseEvent* event) {
    // A release before the interval ends cancels the menu, so a short single click does nothing
    // here.
    m_longPress.stop();
    QFrame::mouseReleaseEvent(event);
}

// Qt delivers the second press of a double click here and not to mousePressEvent, so no new hold
// is timed for it.
void SelectorNodeChip::mouseDoubleClickEvent(QMouseEvent* event) {
    m_longPress.stop();
    if (event->button() == Qt::LeftButton) {
        emit removeRequested(m_id);
        return;
    }
    QFrame::mouseDoubleClickEvent(event);
}

} // namespace nodes
