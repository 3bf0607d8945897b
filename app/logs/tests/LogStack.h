#pragma once

#include "ConnectionLog.h"

#include "DevcoreStack.h"
#include "FakeClock.h"

#include "x/userlogger/userlogger.pb.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace logs::testing {

// Records as the core sends them.
x::userlogger::UserLogMessage routeRecord(std::uint32_t sid, const QString& dst, const QString& tag,
                                          const QString& selectorTag = QString::fromUtf8("代理"));
x::userlogger::UserLogMessage sessionEndRecord(std::uint32_t sid, const QString& error, std::uint32_t up,
                                               std::uint32_t down, const QString& dns = {});
x::userlogger::UserLogMessage rejectRecord(const QString& dst, const QString& domain, std::int64_t timestamp = 0);

// The connection log over the development-core stack: a settings file and a database in a fresh
// folder, the API client and the core controller over loopback TLS, the system-proxy mode, and
// the log made as the program makes it. The log is made by startLog(), after the test has set
// the preferences it reads at start.
class LogStackTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void startLog();
    void connect();
    void disconnect();
    // Pushes once the controller holds the user-log stream open.
    void push(const x::userlogger::UserLogMessage& record);
    bool waitForItems(int count);
    // A node named `name`; answers its row id.
    std::int64_t storeNode(const QString& name);
    void renameNode(std::int64_t id, const QString& name);

    core::testing::DevcoreControls& devcore() { return m_stack->devcore(); }
    ConnectionLogController& controller() { return m_log->controller(); }
    const LogRingBuffer& view() const { return *m_log->controller().state().view; }
    // The view's items of one kind, oldest first.
    template <typename T>
    std::vector<T> itemsOf() const {
        std::vector<T> out;
        for (const ConnectionLogItem& item : view())
            if (const auto* typed = std::get_if<T>(&item)) out.push_back(*typed);
        return out;
    }

    bool m_fakeClock = false;  // set before SetUp's end, in the derived constructor
    QTemporaryDir m_dir;
    engine::testing::FakeClock m_clock;
    engine::SystemClock m_systemClock;
    std::unique_ptr<core::testing::DevcoreStack> m_stack;
    std::unique_ptr<ConnectionLog> m_log;
};

} // namespace logs::testing
