#pragma once

#include "AppLocalizations.h"
#include "ConnectButtonModel.h"

#include "Subscription.h"

#include <QAbstractButton>
#include <QTimer>

namespace shell {

class ConnectionHolder;

enum class ConnectButtonSize { small, regular, large };

// The button that starts and stops the connection, following the holder's status. Only the
// large size shows the label; while a status is in progress it shows a spinner and does nothing.
class ConnectButton final : public QAbstractButton {
    Q_OBJECT
public:
    ConnectButton(ConnectionHolder& holder, ConnectButtonSize size, const settings::AppLocalizations& texts,
                  QWidget* parent = nullptr);

    void retranslate(const settings::AppLocalizations& texts);
    QString label() const;
    bool isBusy() const { return m_model.busy; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyStatus(core::XStatus status);
    void onClicked();

    ConnectionHolder& m_holder;
    ConnectButtonSize m_size;
    settings::AppLocalizations m_texts;
    ConnectButtonModel m_model;
    core::XStatus m_status = core::XStatus::unknown;
    QTimer m_spin;
    int m_angle = 0;
    engine::Subscription m_subscription;
};

} // namespace shell
