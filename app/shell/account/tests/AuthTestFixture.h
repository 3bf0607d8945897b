#pragma once

#include "AuthClient.h"
#include "FakeAuthServer.h"

#include "FakeClock.h"
#include "RunTask.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace account::testing {

// A key of the back end's shape; the fake accepts only this one.
inline const QString kTestKey = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJyb2xlIjoiYW5vbiJ9.test-signature");

// The fake back end on 127.0.0.1 and a client of it, on one fake clock.
class AuthFixture : public ::testing::Test {
protected:
    AuthFixture()
        : m_server(kTestKey, 0, [this] { return m_clock.now().toSecsSinceEpoch(); }),
          m_client(Deployment{QUrl(m_server.baseUrl()), kTestKey}, m_clock) {}
    ~AuthFixture() override { engine::testing::processEventsFor(); }

    engine::testing::FakeClock m_clock;
    FakeAuthServer m_server;
    AuthClient m_client;
};

} // namespace account::testing
