/*
 * Answers the calls of the API, with scripted values from the controls taking the place of real
 * work where they are set. Each call hands the gate its name, a summary for the journal and a
 * lambda with the work, and returns the status the gate gives back; the two raw calls first parse
 * their bytes themselves. Inside the lambda, exceptions from the helpers are turned into status
 * codes. The last Yx status outlives its call and is kept under a mutex.
 */
#include "ApiService.h"

#include "AtomicFile.h"
#include "CertificateFactory.h"
#include "Controls.h"
#include "HandlerTarget.h"
#include "HttpFetch.h"
#include "MessageJson.h"
#include "RpcGate.h"
#include "ServerOperations.h"
#include "SshError.h"
#include "ShareLinkDecoder.h"
#include "SubscriptionStore.h"
#include "SubscriptionUpdate.h"
#include "UploadLogCheck.h"
#include "WireBytes.h"

#include <grpcpp/support/byte_buffer.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace devcore {
namespace {

using grpc::Status;
using grpc::StatusCode;

// Runs an SSH operation, answering its failure with the status it carries.
template <typename Body>
Status overSsh(Body&& body) {
    // Only SshError is translated here; an exception of another type passes on to the caller.
    try {
        body();
    } catch (const SshError& error) {
        return Status(error.code(), error.what());
    }
    return Status::OK;
}

} // namespace

ApiService::ApiService(Controls& controls, RpcGate& gate, std::string dbPath)
    : m_controls(controls), m_gate(gate), m_dbPath(std::move(dbPath)), m_nodeTests(controls) {}

std::optional<bool> ApiService::lastYxStatus() const {
    // The value is written by a gRPC thread, so a reader on another thread needs the same lock.
    std::lock_guard lock(m_mutex);
    return m_lastYxStatus;
}

Status ApiService::UpdateYxStatus(grpc::ServerContext* context,
                                  const x::api::UpdateYxStatusRequest* request, x::api::Receipt*) {
    return m_gate.run(*context, "UpdateYxStatus", MessageJson::redacted(*request), [&] {
        std::lock_guard lock(m_mutex);
        m_lastYxStatus = request->on();
        return Status::OK;
    });
}

Status ApiService::DefaultNICHasGlobalV6(grpc::ServerContext* context,
                                         const x::api::DefaultNICHasGlobalV6Request* request,
                                         x::api::DefaultNICHasGlobalV6Response* reply) {
    return m_gate.run(*context, "DefaultNICHasGlobalV6", MessageJson::redacted(*request), [&] {
        reply->set_hasglobalv6(m_controls.hasGlobalV6());
        return Status::OK;
    });
}

Status ApiService::download(grpc::ByteBuffer& requestBytes, grpc::ByteBuffer& replyBytes,
                            const std::function<bool()>& cancelled) {
    x::api::DownloadRequest request;
    // The returned count covers the handlers in the whole request, while the message holds only
    // the leading ones. Later checks therefore use the count, and only the first handler is read
    // from the message. Bytes that cannot be parsed give no count, and such a request never
    // reaches the gate.
    const std::optional<int> nodes = parseFirstEntries(
        requestBytes, request, x::api::DownloadRequest::kHandlersFieldNumber, MessageJson::kListItemsShown);
    if (!nodes) return Status(StatusCode::INTERNAL, "unreadable DownloadRequest");
    requestBytes.Clear();
    nlohmann::json summary = MessageJson::redacted(request);
    // The summary was made from the decoded handlers alone; when more were sent, its list is
    // rebuilt with the full count. If all were decoded, it stays as it is.
    if (*nodes > request.handlers_size())
        summary["handlers"] = MessageJson::shortenedList(*nodes, std::move(summary["handlers"]));
    return m_gate.run(cancelled, "Download", summary, [&] {
        // This check also guards the access to the first handler when the reply is built.
        if (*nodes == 0) return Status(StatusCode::FAILED_PRECONDITION, "no handlers");
        if (request.dest().empty()) return Status(StatusCode::INVALID_ARGUMENT, "no destination");
        std::string content;
        if (auto scripted = m_controls.download(request.url())) {
            content = std::move(*scripted);
        } else {
            try {
                content = HttpFetch::get(request.url());
            } catch (const std::exception& error) {
                return Status(StatusCode::UNAVAILABLE, "download " + request.url() + ": " + error.what());
            }
        }
        // The file goes in place before the reply is built, so an OK answer means that the
        // destination was written with the full content.
        try {
            AtomicFile::write(request.dest(), content);
        } catch (const std::system_error& error) {
            return Status(StatusCode::INTERNAL, error.what());
        }
        // The usage has a single entry, the first handler's tag with the size of the content in
        // bytes: a body of 1500 bytes gives 1500, however many handlers were sent.
        x::api::DownloadResponse reply;
        (*reply.mutable_usage())[HandlerTarget::of(request.handlers(0)).tag] = static_cast<std::uint32_t>(content.size());
        std::vector<std::string> parts;
        parts.push_back(reply.SerializeAsString());
        replyBytes = byteBufferOf(std::move(parts));
        return Status::OK;
    });
}

Status ApiService::ProcessGeoFiles(grpc::ServerContext* context,
                                   const x::api::ProcessGeoFilesRequest* request,
                                   x::api::ProcessGeoFilesResponse*) {
    return m_gate.run(*context, "ProcessGeoFiles", MessageJson::redacted(*request), [&] {
        if (request->geositepath().empty() || request->geoippath().empty())
            return Status(StatusCode::NOT_FOUND, "geosite or geoip path not given");
        if (request->dstgeositepath().empty() || request->dstgeoippath().empty())
            return Status(StatusCode::INVALID_ARGUMENT, "destination path not given");
        try {
            // The reduced files are copies: tests tell them apart by path, not by content.
            const std::string geosite = AtomicFile::read(request->geositepath());
            const std::string geoip = AtomicFile::read(request->geoippath());
            // Both sources have been read by now, so a missing geoip file leaves both destinations
            // untouched. The two writes are not one step: if the second fails, the first
            // destination is already replaced.
            AtomicFile::write(request->dstgeositepath(), geosite);
            AtomicFile::write(request->dstgeoippath(), geoip);
        } catch (const std::system_error& error) {
            // The error code carries errno from the file calls. A destination in a folder that
            // does not exist raises the same error as a missing source, and so is answered with
            // NOT_FOUND too.
            const bool missing = error.code() == std::errc::no_such_file_or_directory;
            return Status(missing ? StatusCode::NOT_FOUND : StatusCode::INTERNAL, error.what());
        }
        return Status::OK;
    });
}

Status ApiService::HandlerUsable(grpc::ServerContext* context,
                                 const x::api::HandlerUsableRequest* request,
                                 x::api::HandlerUsableResponse* reply) {
    return m_gate.run(*context, "HandlerUsable", MessageJson::redacted(*request), [&] {
        return m_nodeTests.usable(*context, request->handler(), *reply);
    });
}

Status ApiService::updateSubscription(grpc::ByteBuffer& requestBytes, grpc::ByteBuffer& reply,
                                      const std::function<bool()>& cancelled) {
    x::api::UpdateSubscriptionRequest request;
    if (!parseMessage(requestBytes, request))
        return Status(StatusCode::INTERNAL, "unreadable UpdateSubscriptionRequest");
    requestBytes.Clear();
    return m_gate.run(cancelled, "UpdateSubscription", MessageJson::redacted(request), [&] {
        if (request.handlers_size() == 0)
            return Status(StatusCode::FAILED_PRECONDITION, "no handlers");
        if (m_dbPath.empty())
            return Status(StatusCode::FAILED_PRECONDITION, "no database path was given at start");
        try {
            SubscriptionStore store(m_dbPath);
            SubscriptionUpdate::Reply update = SubscriptionUpdate::run(request, store, m_controls.subscriptionTimeout());
            // Encoded protobuf fields may simply follow each other, so the counts and the already
            // encoded failed nodes join into one valid reply without being parsed again. The nodes
            // are moved, since that text can be very large.
            std::vector<std::string> parts;
            parts.push_back(update.counts.SerializeAsString());
            parts.push_back(std::move(update.failedNodes));
            reply = byteBufferOf(std::move(parts));
        } catch (const std::runtime_error& error) {
            return Status(StatusCode::INTERNAL, error.what());
        }
        return Status::OK;
    });
}

Status ApiService::UploadLog(grpc::ServerContext* context, const x::api::UploadLogRequest* request,
                             x::api::UploadLogResponse*) {
    // The packed logs and the signature stay out of the journal.
    const nlohmann::json summary = uploadLogSummary(*request, m_controls.uploadLogKey());
    // One summary serves both as the journal's entry and as the input from which the answer is
    // worked out, so it is built before the gate runs.
    return m_gate.run(*context, "UploadLog", summary, [&] { return uploadLogAnswer(summary); });
}

Status ApiService::GeoIP(grpc::ServerContext* context, const x::api::GeoIPRequest* request,
                         x::api::GeoIPResponse* reply) {
    return m_gate.run(*context, "GeoIP", MessageJson::redacted(*request), [&] {
        // Without a limit the count is the number of addresses; a limit can only shorten it. Five
        // addresses with a limit of 3 give 3 countries, and with a limit of 8 give 5. Country i
        // belongs to address i, so a shortened reply lacks the last ones.
        const std::size_t count = std::min<std::size_t>(
            request->ips_size(), m_controls.geoipMaxCountries().value_or(request->ips_size()));
        for (std::size_t i = 0; i < count; ++i)
            reply->add_countries(m_controls.country(request->ips(static_cast<int>(i))));
        return Status::OK;
    });
}

Status ApiService::MonitorServer(grpc::ServerContext* context,
                                 const x::api::MonitorServerRequest* request,
                                 grpc::ServerWriter<x::api::MonitorServerResponse>* writer) {
    return m_gate.run(*context, "MonitorServer", MessageJson::redacted(*request), [&] {
        // A scripted interval wins over the requested one. Otherwise the request's seconds count,
        // with 0 raised to 1 so that a request cannot ask for no pause at all: 0 gives one second,
        // 5 gives five.
        const auto interval = m_controls.monitorInterval().value_or(
            std::chrono::seconds(std::max<std::uint32_t>(request->interval(), 1)));
        return overSsh([&] { ServerOperations::monitor(*context, request->sshconfig(), interval, *writer); });
    });
}

Status ApiService::GetServerPublicKey(grpc::ServerContext* context,
                                      const x::api::GetServerPublicKeyRequest* request,
                                      x::api::GetServerPublicKeyResponse* reply) {
    return m_gate.run(*context, "GetServerPublicKey", MessageJson::redacted(*request), [&] {
        // The reply is set only after the key has been fetched, so a failed connection leaves it
        // empty.
        return overSsh([&] { reply->set_publickey(ServerOperations::hostKeyOf(request->sshconfig())); });
    });
}

Status ApiService::ServerAction(grpc::ServerContext* context,
                                const x::api::ServerActionRequest* request,
                                x::api::ServerActionResponse*) {
    return m_gate.run(*context, "ServerAction", MessageJson::redacted(*request), [&] {
        return overSsh([&] { ServerOperations::runAction(request->sshconfig(), request->action()); });
    });
}

Status ApiService::Deploy(grpc::ServerContext* context, const x::api::DeployRequest* request,
                          x::api::DeployResponse*) {
    return m_gate.run(*context, "Deploy", MessageJson::redacted(*request), [&] {
        return overSsh([&] { ServerOperations::deploy(*request); });
    });
}

Status ApiService::GenerateCert(grpc::ServerContext* context,
                                const x::api::GenerateCertRequest* request,
                                x::api::GenerateCertResponse* reply) {
    return m_gate.run(*context, "GenerateCert", MessageJson::redacted(*request), [&] {
        DomainCertificate made;
        // std::invalid_argument is a std::logic_error, not a std::runtime_error, so a bad domain
        // and a failure in OpenSSL reach different handlers and get different codes.
        try {
            made = CertificateFactory::generateForDomain(request->domain());
        } catch (const std::invalid_argument& error) {
            return Status(StatusCode::INVALID_ARGUMENT, error.what());
        } catch (const std::runtime_error& error) {
            return Status(StatusCode::INTERNAL, error.what());
        }
        reply->set_cert(made.pair.certificatePem);
        reply->set_key(made.pair.keyPem);
        reply->set_certhash(made.sha256);
        return Status::OK;
    });
}

Status ApiService::SpeedTest(grpc::ServerContext* context, const x::api::SpeedTestRequest* request,
                             grpc::ServerWriter<x::api::SpeedTestResponse>* writer) {
    return m_gate.run(*context, "SpeedTest", MessageJson::redacted(*request), [&] {
        return m_nodeTests.speedTest(*context, *request, *writer);
    });
}

Status ApiService::Decode(grpc::ServerContext* context, const x::api::DecodeRequest* request,
                          x::api::DecodeResponse* reply) {
    return m_gate.run(*context, "Decode", MessageJson::redacted(*request), [&] {
        const DecodeScript script = m_controls.decode().value_or(DecodeScript{});
        if (script.never) {
            // Held until the client's deadline, its cancellation or the server's shutdown.
            while (waitUnlessCancelled(*context, std::chrono::minutes(1))) {}
            return Status(StatusCode::CANCELLED, "cancelled");
        }
        // The delay comes first, so a scripted failure is late too, and a call cancelled while
        // waiting gets neither the failure nor a decoded reply.
        if (!waitUnlessCancelled(*context, script.delay)) return Status(StatusCode::CANCELLED, "cancelled");
        if (script.failure)
            return Status(static_cast<StatusCode>(script.failure->code), script.failure->message);
        try {
            *reply = sharelinks::ShareLinkDecoder::decode(request->data());
        } catch (const sharelinks::ReplyTooLarge& error) {
            return Status(StatusCode::RESOURCE_EXHAUSTED, error.what());
        }
        return Status::OK;
    });
}

} // namespace devcore
