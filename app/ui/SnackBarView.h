#pragma once

#include "SnackBarQueue.h"

#include "Subscription.h"

#include <QFrame>

#include <optional>

class QLabel;
class QPushButton;

namespace ui {

// The shown short message, over the bottom edge of its parent and above every shown bar that
// keeps clear of it (keepSnackBarClearOf); hidden while there is none. Its text is always plain,
// since messages carry outside texts (errors, names).
class SnackBarView final : public QFrame {
    Q_OBJECT
public:
    explicit SnackBarView(QWidget* parent);

    // Shows what the queue shows from now on.
    void follow(const settings::SnackBarQueue& queue);
    void showMessage(const std::optional<settings::SnackBarMessage>& message);
    // Empty while nothing is shown.
    QString text() const;
    // The shown message's action button; hidden when it has none.
    QPushButton& actionButton() const { return *m_action; }
    // Places the message again, for a bar that kept clear of it and moved, showed or hid.
    void place();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:

    QLabel* m_text;
    QPushButton* m_action;
    std::shared_ptr<const std::function<void()>> m_run;
    engine::Subscription m_subscription;
};

// A bar at the bottom of a page (the navigation, an action bar) that the snack bar stays above,
// so it never covers the bar's buttons; followed as the bar shows, hides, moves and resizes.
void keepSnackBarClearOf(QWidget& bar);

} // namespace ui
