/*
 * Requests an update of all subscriptions on a click and follows the controller's state. The
 * content is laid out inside the button: a slot holding both icon and circle, then the label, with
 * applyState showing one of the two at a time. The icon is replaced whenever the palette changes,
 * so the slot's layout is kept in a member to find its place again.
 */
#include "SubscriptionUpdateAllButton.h"

#include "NodeViewIcons.h"

#include "SubscriptionController.h"

#include "Card.h"
#include "BusyIndicator.h"
#include "MakeChild.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace nodes {

namespace {
constexpr int kUpdateAllIconSide = 16;
constexpr int kUpdateAllProgressSide = 12;
} // namespace

SubscriptionUpdateAllButton::SubscriptionUpdateAllButton(SubscriptionController& controller,
                                                         const settings::AppLocalizations& texts, QWidget* parent)
    : QPushButton(parent), m_controller(controller), m_progress(ui::makeChild<ui::BusyIndicator>(this, kUpdateAllProgressSide, ui::BusyIndicator::Look{1.6, QPalette::ButtonText, false, true})),
      m_label(ui::makePlainLabel(this, QStringLiteral("updateAllLabel"))) {
    setObjectName(QStringLiteral("updateAllSubscriptions"));
    // Lets clicks on the label reach the button underneath.
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The icon and the circle share one slot before the label.
    auto slot = std::make_unique<QHBoxLayout>();
    slot->setContentsMargins(0, 0, 0, 0);
    slot->addWidget(m_progress, 0, Qt::AlignCenter);
    // A non-owning pointer taken before release; the row layout owns the slot from addLayout on.
    m_slot = slot.get();
    auto row = std::make_unique<QHBoxLayout>();
    row->setContentsMargins(14, 6, 16, 6);
    row->setSpacing(6);
    row->addLayout(slot.release());  // owned by row
    row->addWidget(m_label);
    setLayout(row.release());
    connect(this, &QPushButton::clicked, this, [this] { m_controller.handle(RefreshAllSubscriptions{}); });
    // Needs m_slot, and must come before applyState, which uses m_icon without a null check.
    applyIcon();
    retranslate(texts);
    m_states = m_controller.states().subscribe([this](const SubscriptionControllerState& state) { applyState(state); });
    applyState(m_controller.state());
}

SubscriptionUpdateAllButton::~SubscriptionUpdateAllButton() = default;

void SubscriptionUpdateAllButton::retranslate(const settings::AppLocalizations& texts) {
    m_label->setText(texts.text(QStringLiteral("更新"), QStringLiteral("Update")));
    // The button's own size hint comes from its text and icon, which are not set here, so the
    // minimum is taken from the inner layout. It is measured after the text is set, as another
    // language may need another width.
    setMinimumSize(layout()->sizeHint());
}

bool SubscriptionUpdateAllButton::isShowingProgress() const { return !m_progress->isHidden(); }

QString SubscriptionUpdateAllButton::label() const { return m_label->text(); }

void SubscriptionUpdateAllButton::applyState(const SubscriptionControllerState& state) {
    // Either flag is enough to disable the button and show the circle.
    const bool running = state.isUpdatingAll || state.isAnyUpdatingAll;
    setEnabled(!running);
    m_progress->setVisible(running);
    m_icon->setVisible(!running);
}

// The picture takes the palette's ink, so a new palette brings a new icon in the same place.
void SubscriptionUpdateAllButton::applyIcon() {
    auto* icon = ui::makeChild<IconView>(
        this, nodeViewIcon(QStringLiteral("refresh"), palette().color(QPalette::Active, QPalette::ButtonText)),
        kUpdateAllIconSide);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The first call inserts the icon ahead of the circle; later calls put the new one where the
    // old one was.
    if (m_icon) {
        // Carries over the old state, so a palette change during an update does not bring up the
        // icon beside the circle.
        icon->setVisible(!m_icon->isHidden());
        // replaceWidget hands back the old layout item, which the caller must delete; the old
        // widget is deleted separately on the next line.
        std::unique_ptr<QLayoutItem> replaced(m_slot->replaceWidget(m_icon, icon));
        std::unique_ptr<IconView> previous(m_icon);
    } else {
        m_slot->insertWidget(0, icon, 0, Qt::AlignCenter);
    }
    m_icon = icon;
}

void SubscriptionUpdateAllButton::changeEvent(QEvent* event) {
    // A change event can arrive before the constructor has made the first icon, when there is
    // nothing to replace.
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) && m_icon)
        applyIcon();
    QPushButton::changeEvent(event);
}

} // namespace nodes
