#include "SelectorNodeChip.h"

#include "FlagIcons.h"
#include "NodeViewIcons.h"
#include "SelectorIcons.h"

#include "Card.h"
#include "Detach.h"
#include "HandlerRows.h"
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

QCoro::Task<> readNode(QPointer<SelectorNodeChip> chip, db::OutboundRepository& repository, std::int64_t id,
                       std::function<void(const std::optional<db::OutboundHandler>&)> show) {
    std::optional<db::OutboundHandler> row = co_await repository.getHandler(id);
    if (chip) show(row); // the chip may have gone while the row was read
}

} // namespace

SelectorNodeChip::SelectorNodeChip(std::int64_t id, db::OutboundRepository& repository, FlagIcons& flags,
                                   const settings::AppLocalizations& texts, QWidget* parent)
    : QFrame(parent), m_id(id), m_flags(flags), m_texts(texts) {
    setObjectName(QStringLiteral("selectorNodeChip"));
    setFrameShape(QFrame::StyledPanel);
    auto row = std::make_unique<QHBoxLayout>();
    row->setContentsMargins(8, 4, 10, 4);
    row->setSpacing(6);
    m_name = ui::makePlainLabel(this, QStringLiteral("selectorNodeName"));
    row->addWidget(m_name);
    setLayout(row.release());
    setVisible(false); // no space until the node is read

    m_longPress.setSingleShot(true);
    m_longPress.setInterval(QApplication::styleHints()->mousePressAndHoldInterval());
    connect(&m_longPress, &QTimer::timeout, this, [this] { openMenu(mapToGlobal(m_pressPos)); });
    load(repository);
}

QString SelectorNodeChip::text() const { return m_name->text(); }

void SelectorNodeChip::load(db::OutboundRepository& repository) {
    const auto show = [this](const std::optional<db::OutboundHandler>& row) {
        if (row)
            showNode(db::rowHandlerTag(*row), row->countryCode);
        else
            showDeleted();
    };
    engine::detach(readNode(this, repository, m_id, show), QStringLiteral("LoadChainNode"));
}

void SelectorNodeChip::showNode(const QString& name, const QString& countryCode) {
    auto* icon = ui::makeChild<QLabel>(this);
    icon->setObjectName(QStringLiteral("selectorNodeFlag"));
    icon->setPixmap(m_flags.pixmapFor(countryCode));
    static_cast<QHBoxLayout*>(layout())->insertWidget(0, icon);
    m_name->setText(name);
    m_isLoaded = true;
    setVisible(true);
}

void SelectorNodeChip::showDeleted() {
    m_isDeleted = true;
    m_icon = ui::makeChild<IconView>(this, selectorIcon(QStringLiteral("warning"), kErrorColor), kIconSize);
    m_icon->setObjectName(QStringLiteral("selectorNodeWarning"));
    static_cast<QHBoxLayout*>(layout())->insertWidget(0, m_icon);
    QPalette palette = m_name->palette();
    palette.setColor(QPalette::WindowText, kErrorColor);
    m_name->setPalette(palette);
    retranslate(m_texts);
    m_isLoaded = true;
    setVisible(true);
}

void SelectorNodeChip::retranslate(const settings::AppLocalizations& texts) {
    m_texts = texts;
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
    m_longPress.stop();
    QFrame::mouseReleaseEvent(event);
}

void SelectorNodeChip::mouseDoubleClickEvent(QMouseEvent* event) {
    m_longPress.stop();
    if (event->button() == Qt::LeftButton) {
        emit removeRequested(m_id);
        return;
    }
    QFrame::mouseDoubleClickEvent(event);
}

} // namespace nodes
