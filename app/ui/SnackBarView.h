#pragma once

#include "AppLocalizations.h"
#include "SnackBarQueue.h"

#include "Subscription.h"

#include <QFrame>
#include <QPointer>

#include <optional>

class QLabel;
class QPushButton;

namespace ui {

// The shown short message, over the bottom edge of its parent and above every shown bar that
// keeps clear of it (keepSnackBarClearOf); hidden while there is none. A message shown while a modal
// dialog over the parent's window is open shows over the dialog's bottom edge instead, above its
// buttons, where the user is, and comes back when the dialog closes. Its text is always plain,
// since messages carry outside texts (errors, names), and can be selected and copied. A message
// that stays until dismissed has a close button; one with a command or an address a button
// that copies it.
class SnackBarView final : public QFrame {
    Q_OBJECT
public:
    explicit SnackBarView(QWidget* parent);

    // Shows what the queue shows from now on; dismissing or acting ends the shown message there.
    void follow(settings::SnackBarQueue& queue);
    void retranslate(const settings::AppLocalizations& texts);
    void showMessage(const std::optional<settings::SnackBarMessage>& message);
    // Empty while nothing is shown.
    QString text() const;
    // The shown message's action button; hidden when it has none.
    QPushButton& actionButton() const { return *m_action; }
    QPushButton& copyButton() const { return *m_copy; }
    QPushButton& dismissButton() const { return *m_dismiss; }
    // Places the message again, for a bar that kept clear of it and moved, showed or hid.
    void place();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void dismiss();
    // The widget the message belongs over now: the topmost modal dialog of the home's window, or
    // the home.
    QWidget* currentHost() const;
    // Moves a shown message to where the user is.
    void moveToCurrentHost();
    void applyCopyLabel();

    QLabel* m_text;
    QPushButton* m_action;
    QPushButton* m_copy;
    QPushButton* m_dismiss;
    std::shared_ptr<const std::function<void()>> m_run;
    std::optional<settings::SnackBarCopy> m_copyText;
    settings::AppLocalizations m_texts{settings::Language::en};
    settings::SnackBarQueue* m_queue = nullptr;
    QWidget* m_home;  // the parent given at construction, which owns the view
    // A child of the home, gone once the home deletes its children: while the view sits in a
    // dialog that goes down with the home, the home is not to be touched.
    QPointer<QObject> m_homeAlive;
    engine::Subscription m_subscription;
};

// A bar at the bottom of a page (the navigation, an action bar) that the snack bar stays above,
// so it never covers the bar's buttons; followed as the bar shows, hides, moves and resizes.
void keepSnackBarClearOf(QWidget& bar);

} // namespace ui
