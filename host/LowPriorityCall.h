#pragma once

#include <QObject>

#include <functional>

namespace host {

// A call made from the event loop after the events already posted: posted at low priority, as
// the widgets post their update requests, it also comes after the paints asked for so far. A
// post still pending when this object goes is dropped.
class LowPriorityCall : public QObject {
public:
    explicit LowPriorityCall(std::function<void()> call);

    void post();

protected:
    bool event(QEvent* event) override;

private:
    std::function<void()> m_call;
};

} // namespace host
