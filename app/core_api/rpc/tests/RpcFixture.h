/*
 * Gives each test a running fake core with connected clients, and turns coroutine calls and
 * streams into plain values to check. errorOf runs a call to its end and returns the error it
 * threw, while collect gathers a stream's values and its ending into a Collected. googletest
 * builds a new fixture for every test, so recorded calls and scripts do not carry over.
 */
#pragma once

#include "ApiClient.h"
#include "ChannelFactory.h"
#include "ClientServiceClient.h"
#include "FakeCore.h"
#include "TestCertificate.h"
#include "RunTask.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace core_api::testing {

// What a stream delivered on the UI thread.
template <typename T>
struct Collected {
    std::vector<T> values;
    std::optional<engine::AppError> error;
    bool done = false;
    // Waiting on this rather than on done lets a failed stream end the wait too.
    bool ended() const { return done || error.has_value(); }
};

template <typename T>
[[nodiscard]] engine::Subscription collect(const engine::Stream<T>& stream, Collected<T>& into) {
    // The callbacks refer to into, so it must outlive them: declare it before the subscription.
    return stream.subscribe([&into](const T& value) { into.values.push_back(value); },
                            [&into](const engine::AppError& error) { into.error = error; },
                            [&into] { into.done = true; });
}

// Drops the result and catches AppError alone; other exceptions pass on to the caller.
template <typename T>
QCoro::Task<std::optional<engine::AppError>> failureOf(QCoro::Task<T> call) {
    std::optional<engine::AppError> failure;
    try {
        co_await std::move(call);
    } catch (const engine::AppError& error) {
        failure = error;
    }
    co_return failure;
}

// The error a call fails with, or none.
template <typename T>
std::optional<engine::AppError> errorOf(QCoro::Task<T> call) {
    return engine::testing::runTask(failureOf(std::move(call)));
}

// A fake core and both clients on one channel made by the channel factory, all with one
// freshly generated certificate pair, as the application runs them.
class RpcFixture : public ::testing::Test {
protected:
    explicit RpcFixture(ApiDeadlines deadlines = {})
        : m_pair(makeTestCertificate()),
          m_core(std::make_unique<FakeCore>(m_pair, m_pair.certificatePem)),
          m_channel(createCoreChannel(m_pair, m_core->port())),
          m_api(std::make_unique<ApiClient>(m_channel, deadlines)),
          m_service(std::make_unique<ClientServiceClient>(m_channel)) {}

    FakeCore& core() { return *m_core; }
    ApiClient& api() { return *m_api; }
    ClientServiceClient& service() { return *m_service; }
    const CertificatePair& pair() const { return m_pair; }

    // A type other than the two clients does not compile, as the return types would not match.
    template <typename Client>
    Client& client() {
        if constexpr (std::is_same_v<Client, ApiClient>)
            return *m_api;
        else
            return *m_service;
    }

private:
    // Members are built in this order and destroyed in reverse: the core needs the pair, the
    // channel needs the core's port, and the clients go before the server does.
    CertificatePair m_pair;
    std::unique_ptr<FakeCore> m_core;
    std::shared_ptr<grpc::Channel> m_channel;
    std::unique_ptr<ApiClient> m_api;
    std::unique_ptr<ClientServiceClient> m_service;
};

} // namespace core_api::testing
