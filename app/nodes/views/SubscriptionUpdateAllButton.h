#pragma once

#include "AppLocalizations.h"
#include "Subscription.h"

#include <QPushButton>

class QHBoxLayout;
class QLabel;

namespace ui {
class BusyIndicator;
}

namespace nodes {

class IconView;
class SubscriptionController;
struct SubscriptionControllerState;

// "Update": updates every subscription. While that runs it is disabled and a small progress
// circle stands in for its refresh icon.
class SubscriptionUpdateAllButton final : public QPushButton {
    Q_OBJECT
public:
    SubscriptionUpdateAllButton(SubscriptionController& controller, const settings::AppLocalizations& texts,
                                QWidget* parent = nullptr);
    ~SubscriptionUpdateAllButton() override;

    void retranslate(const settings::AppLocalizations& texts);
    bool isShowingProgress() const;
    QString label() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyState(const SubscriptionControllerState& state);
    void applyIcon();

    SubscriptionController& m_controller;
    IconView* m_icon = nullptr;
    ui::BusyIndicator* m_progress;
    QHBoxLayout* m_slot = nullptr;
    QLabel* m_label;
    engine::Subscription m_states;
};

} // namespace nodes
