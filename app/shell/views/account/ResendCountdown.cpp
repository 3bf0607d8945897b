/*
 * Shows the seconds left as a label, "60s" at first, then whatever its clock-driven model reports;
 * done is passed on to that model.
 */
#include "ResendCountdown.h"

#include "ResendCountdownModel.h"

namespace shell {

ResendCountdown::ResendCountdown(engine::Clock& clock, int seconds, std::function<void()> done, QWidget* parent)
    : QLabel(parent) {
    setObjectName(QStringLiteral("resendCountdown"));
    setAlignment(Qt::AlignCenter);
    setText(QString::number(seconds) + QLatin1Char('s'));
    m_model = std::make_unique<account::ResendCountdownModel>(
        clock, seconds, [this](int remaining) { setText(QString::number(remaining) + QLatin1Char('s')); }, std::move(done));
}

// Defined here because the header only declares the model's type, and deleting it needs the full
// one.
ResendCountdown::~ResendCountdown() = default;

} // namespace shell
