#pragma once

#include "LogSharing.h"

#include "SharedPromise.h"

#include <QStringList>

#include <memory>
#include <optional>

namespace shell::testing {

// Records "init" and "disable" in order. failWith makes every later call fail with that text;
// hold makes the next call wait until release().
class RecordingLogSharing final : public LogSharing {
public:
    QCoro::Task<> initLogging() override;
    QCoro::Task<> disableLogging() override;

    void hold() { m_gate = std::make_shared<engine::SharedPromise<>>(); }
    void release();

    QStringList calls;
    std::optional<QString> failWith;

private:
    QCoro::Task<> record(QString call);
    std::shared_ptr<engine::SharedPromise<>> m_gate;
    std::shared_ptr<engine::SharedPromise<>> m_held;
};

} // namespace shell::testing
