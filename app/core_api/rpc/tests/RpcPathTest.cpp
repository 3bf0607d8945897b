/*
 * Makes one round trip per RPC against the fake core and checks the path, the request and the
 * reply. Each table row pairs a method path with an exercise built from a client's member
 * function, and the single test body runs that exercise. An exercise fills the messages, scripts
 * the core, makes the call, compares the reply and last calls expectSent for what the core
 * recorded. The core must be scripted before the call, because it looks up the script when the
 * request arrives.
 */
#include "MessageFiller.h"
#include "RpcFixture.h"
#include "TestSupport.h"
#include "RunTask.h"

#include <google/protobuf/unknown_field_set.h>

#include <QCoroTask>

#include <functional>
#include <ostream>
#include <string>
#include <type_traits>

namespace core_api::testing {
namespace {

// Declared ahead because Exercise takes it by reference, while the class itself needs RpcCase for
// its base.
class EveryRpc;
using Exercise = std::function<void(EveryRpc& test, const std::string& path)>;

// The path is used twice, as the key of the script and as the expected path of the recorded call.
// std::function hides the message types, so operations with different requests and replies fit in
// one table.
struct RpcCase {
    std::string path;
    Exercise run;
};

// Failure messages then name the RPC; the std::function has no readable form.
void PrintTo(const RpcCase& rpc, std::ostream* out) { *out << rpc.path; }

// Each operation sends a fully filled request on its own method path and hands back the
// scripted reply. Requests are compared as parsed messages so that map order does not matter,
// and their encoded size must match, so nothing was added or lost on the way.
class EveryRpc : public RpcFixture, public ::testing::WithParamInterface<RpcCase> {
public:
    // Call it after the reply has arrived: the core records a request before it answers, so the
    // entry is there by then. It returns void because ASSERT macros need that, and a failed one
    // leaves only this function, not the exercise that called it.
    template <typename Request>
    void expectSent(const std::string& path, const Request& sent) {
        const auto calls = core().calls();
        // Exactly one, so a request that was sent twice fails as well.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].path, path);
        Request received;
        ASSERT_TRUE(received.ParseFromString(calls[0].request));
        // Parsing accepts field numbers the type does not know and sets them aside, so they have
        // to be checked for separately.
        EXPECT_TRUE(received.GetReflection()->GetUnknownFields(received).empty());
        EXPECT_TRUE(sameMessage(received, sent));
        EXPECT_EQ(calls[0].request.size(), sent.ByteSizeLong());
    }

    // Client, Request and Reply are all deduced from the member pointer. Request may be a const
    // reference, so the exercise strips that before it declares a message to fill.
    template <typename Client, typename Request, typename Reply>
    static Exercise unary(QCoro::Task<Reply> (Client::*operation)(Request)) {
        // Captures the pointer by value, since the exercise runs long after unary has returned.
        return [operation](EveryRpc& test, const std::string& path) {
            std::remove_cvref_t<Request> request;
            fillMessage(request);
            Reply reply;
            fillMessage(reply);
            test.core().script(path, {{reply.SerializeAsString()}, grpc::Status::OK});

            const Reply received =
                engine::testing::runTask((test.template client<Client>().*operation)(request));
            // A call on another path would get the core's default empty reply and fail here,
            // because the scripted one is filled.
            EXPECT_TRUE(sameMessage(received, reply));
            test.expectSent(path, request);
        };
    }

    // The update's reply comes as its counts and reasons beside its failed lines.
    static Exercise updateSubscription() {
        return [](EveryRpc& test, const std::string& path) {
            x::api::UpdateSubscriptionRequest request;
            fillMessage(request);
            x::api::UpdateSubscriptionResponse reply;
            fillMessage(reply);
            // Guards the two indexed reads below; fillMessage puts two elements in each list.
            ASSERT_EQ(reply.failednodes_size(), 2);
            test.core().script(path, {{reply.SerializeAsString()}, grpc::Status::OK});

            const UpdateSubscriptionReply received = engine::testing::runTask(test.api().updateSubscription(request));
            EXPECT_EQ(received.failedNodes, (engine::TextLines{reply.failednodes(0), reply.failednodes(1)}));
            // Only after the lines are compared: the summary is expected to have none.
            reply.clear_failednodes();
            EXPECT_TRUE(sameMessage(received.summary, reply));
            test.expectSent(path, request);
        };
    }

    // Like unary, but the core sends two messages before the OK status, and both must arrive in
    // order.
    template <typename Client, typename Request, typename Message>
    static Exercise stream(ServerStream<Message> (Client::*operation)(Request)) {
        return [operation](EveryRpc& test, const std::string& path) {
            std::remove_cvref_t<Request> request;
            fillMessage(request);
            Message first;
            fillMessage(first);
            // Left empty on purpose: it encodes to zero bytes and must still arrive as a value,
            // not be taken for the end of the stream.
            Message second;
            test.core().script(
                path, {{first.SerializeAsString(), second.SerializeAsString()}, grpc::Status::OK});

            auto call = (test.template client<Client>().*operation)(request);
            // Declared before the subscription, so it is destroyed after it; the callbacks write
            // into it.
            Collected<Message> got;
            auto subscription = collect(call.messages(), got);
            // Values arrive on the UI thread, so its events have to be processed while waiting. An
            // error ends the wait as well, and the next check tells the two endings apart.
            ASSERT_TRUE(engine::testing::processEventsUntil([&] { return got.ended(); }));
            EXPECT_TRUE(got.done);
            ASSERT_EQ(got.values.size(), 2u);
            EXPECT_TRUE(sameMessage(got.values[0], first));
            EXPECT_TRUE(sameMessage(got.values[1], second));
            test.expectSent(path, request);
        };
    }
};

TEST_P(EveryRpc, ReachesItsPathWithTheRequestSent) { GetParam().run(*this, GetParam().path); }

using A = ApiClient;
using S = ClientServiceClient;

// A new RPC needs one row here, with unary or stream chosen by its return type. The cast on deploy
// names one signature, because template deduction cannot choose between overloads. The last part
// of a path must be unique within its service, as the test name is made from it.
INSTANTIATE_TEST_SUITE_P(
    All, EveryRpc,
    ::testing::Values(
        RpcCase{"/x.api.Api/UpdateYxStatus", EveryRpc::unary(&A::updateYxStatus)},
        RpcCase{"/x.api.Api/DefaultNICHasGlobalV6", EveryRpc::unary(&A::defaultNICHasGlobalV6)},
        RpcCase{"/x.api.Api/Download", EveryRpc::unary(&A::download)},
        RpcCase{"/x.api.Api/ProcessGeoFiles", EveryRpc::unary(&A::processGeoFiles)},
        RpcCase{"/x.api.Api/HandlerUsable", EveryRpc::unary(&A::handlerUsable)},
        RpcCase{"/x.api.Api/UpdateSubscription", EveryRpc::updateSubscription()},
        RpcCase{"/x.api.Api/UploadLog", EveryRpc::unary(&A::uploadLog)},
        RpcCase{"/x.api.Api/GeoIP", EveryRpc::unary(&A::geoIP)},
        RpcCase{"/x.api.Api/MonitorServer", EveryRpc::stream(&A::monitorServer)},
        RpcCase{"/x.api.Api/GetServerPublicKey", EveryRpc::unary(&A::getServerPublicKey)},
        RpcCase{"/x.api.Api/ServerAction", EveryRpc::unary(&A::serverAction)},
        RpcCase{"/x.api.Api/Deploy", EveryRpc::unary(static_cast<QCoro::Task<x::api::DeployResponse> (A::*)(const x::api::DeployRequest&)>(&A::deploy))},
        RpcCase{"/x.api.Api/GenerateCert", EveryRpc::unary(&A::generateCert)},
        RpcCase{"/x.api.Api/SpeedTest", EveryRpc::stream(&A::speedTest)},
        RpcCase{"/x.api.Api/Decode", EveryRpc::unary(&A::decode)},
        RpcCase{"/x.clientgrpc.ClientService/NotifyHandlerChange",
                EveryRpc::unary(&S::notifyHandlerChange)},
        RpcCase{"/x.clientgrpc.ClientService/UpdateGeo", EveryRpc::unary(&S::updateGeo)},
        RpcCase{"/x.clientgrpc.ClientService/Communicate", EveryRpc::stream(&S::communicate)},
        RpcCase{"/x.clientgrpc.ClientService/AddGeoDomain", EveryRpc::unary(&S::addGeoDomain)},
        RpcCase{"/x.clientgrpc.ClientService/SetSubscriptionInterval",
                EveryRpc::unary(&S::setSubscriptionInterval)},
        RpcCase{"/x.clientgrpc.ClientService/SetAutoSubscriptionUpdate",
                EveryRpc::unary(&S::setAutoSubscriptionUpdate)},
        RpcCase{"/x.clientgrpc.ClientService/RemoveGeoDomain",
                EveryRpc::unary(&S::removeGeoDomain)},
        RpcCase{"/x.clientgrpc.ClientService/ChangeSelector", EveryRpc::unary(&S::changeSelector)},
        RpcCase{"/x.clientgrpc.ClientService/UpdateSelectorBalancer",
                EveryRpc::unary(&S::updateSelectorBalancer)},
        RpcCase{"/x.clientgrpc.ClientService/UpdateSelectorFilter",
                EveryRpc::unary(&S::updateSelectorFilter)},
        RpcCase{"/x.clientgrpc.ClientService/RemoveInbound", EveryRpc::unary(&S::removeInbound)},
        RpcCase{"/x.clientgrpc.ClientService/AddInbound", EveryRpc::unary(&S::addInbound)},
        RpcCase{"/x.clientgrpc.ClientService/SwitchFakeDns", EveryRpc::unary(&S::switchFakeDns)},
        RpcCase{"/x.clientgrpc.ClientService/ChangeRoutingMode",
                EveryRpc::unary(&S::changeRoutingMode)},
        RpcCase{"/x.clientgrpc.ClientService/ToggleLogAppId", EveryRpc::unary(&S::toggleLogAppId)},
        RpcCase{"/x.clientgrpc.ClientService/ToggleUserLog", EveryRpc::unary(&S::toggleUserLog)},
        RpcCase{"/x.clientgrpc.ClientService/UserLogStream", EveryRpc::stream(&S::userLogStream)},
        RpcCase{"/x.clientgrpc.ClientService/SetOutboundHandlerSpeed",
                EveryRpc::unary(&S::setOutboundHandlerSpeed)}),
    [](const ::testing::TestParamInfo<RpcCase>& info) {
        // Test names may hold only letters, digits and underscores, so the path cannot be used
        // whole: "/x.api.Api/Download" becomes "Api_Download". The prefix keeps methods of the two
        // services apart if they share a name.
        const std::string& path = info.param.path;
        const auto slash = path.rfind('/');
        const std::string service =
            path.find("x.api.Api") != std::string::npos ? "Api_" : "Client_";
        return service + path.substr(slash + 1);
    });

} // namespace
} // namespace core_api::testing
