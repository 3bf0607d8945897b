#pragma once

#include <QLabel>

#include <functional>
#include <memory>

namespace account {
class ResendCountdownModel;
}
namespace engine {
class Clock;
}

namespace shell {

// "<seconds>s" until a code may be sent again; runs done once the time is up.
class ResendCountdown final : public QLabel {
    Q_OBJECT
public:
    ResendCountdown(engine::Clock& clock, int seconds, std::function<void()> done, QWidget* parent = nullptr);
    ~ResendCountdown() override;

private:
    std::unique_ptr<account::ResendCountdownModel> m_model;
};

} // namespace shell
