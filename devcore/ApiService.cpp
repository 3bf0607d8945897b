#include "ApiService.h"

#include "AtomicFile.h"
#include "Controls.h"
#include "HandlerTarget.h"
#include "HttpFetch.h"
#include "MessageJson.h"
#include "RpcGate.h"
#include "TcpProbe.h"

#include <nlohmann/json.hpp>

#include <system_error>

namespace devcore {
namespace {

using grpc::Status;
using grpc::StatusCode;

constexpr std::chrono::seconds probeTimeout{2};

} // namespace

ApiService::ApiService(Controls& controls, RpcGate& gate) : m_controls(controls), m_gate(gate) {}

std::optional<bool> ApiService::lastYxStatus() const {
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

Status ApiService::Download(grpc::ServerContext* context, const x::api::DownloadRequest* request,
                            x::api::DownloadResponse* reply) {
    return m_gate.run(*context, "Download", MessageJson::redacted(*request), [&] {
        if (request->handlers_size() == 0)
            return Status(StatusCode::FAILED_PRECONDITION, "no handlers");
        if (request->dest().empty()) return Status(StatusCode::INVALID_ARGUMENT, "no destination");
        std::string content;
        if (auto scripted = m_controls.download(request->url())) {
            content = std::move(*scripted);
        } else {
            try {
                content = HttpFetch::get(request->url());
            } catch (const std::exception& error) {
                return Status(StatusCode::UNAVAILABLE, "download " + request->url() + ": " + error.what());
            }
        }
        try {
            AtomicFile::write(request->dest(), content);
        } catch (const std::system_error& error) {
            return Status(StatusCode::INTERNAL, error.what());
        }
        (*reply->mutable_usage())[HandlerTarget::of(request->handlers(0)).tag] =
            static_cast<std::uint32_t>(content.size());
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
            AtomicFile::write(request->dstgeositepath(), geosite);
            AtomicFile::write(request->dstgeoippath(), geoip);
        } catch (const std::system_error& error) {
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
        *reply = probe(request->handler());
        return Status::OK;
    });
}

Status ApiService::UpdateSubscription(grpc::ServerContext* context,
                                      const x::api::UpdateSubscriptionRequest* request,
                                      x::api::UpdateSubscriptionResponse*) {
    return unimplemented(*context, "UpdateSubscription", *request);
}

Status ApiService::UploadLog(grpc::ServerContext* context, const x::api::UploadLogRequest* request,
                             x::api::UploadLogResponse*) {
    // Only the size and the address: the body and its signature stay out of the journal.
    const nlohmann::json summary = {{"size", request->ByteSizeLong()}, {"url", request->url()}};
    return m_gate.run(*context, "UploadLog", summary, [] { return Status::OK; });
}

Status ApiService::GeoIP(grpc::ServerContext* context, const x::api::GeoIPRequest* request,
                         x::api::GeoIPResponse* reply) {
    return m_gate.run(*context, "GeoIP", MessageJson::redacted(*request), [&] {
        for (const std::string& ip : request->ips()) reply->add_countries(m_controls.country(ip));
        return Status::OK;
    });
}

Status ApiService::MonitorServer(grpc::ServerContext* context,
                                 const x::api::MonitorServerRequest* request,
                                 grpc::ServerWriter<x::api::MonitorServerResponse>*) {
    return unimplemented(*context, "MonitorServer", *request);
}

Status ApiService::GetServerPublicKey(grpc::ServerContext* context,
                                      const x::api::GetServerPublicKeyRequest* request,
                                      x::api::GetServerPublicKeyResponse*) {
    return unimplemented(*context, "GetServerPublicKey", *request);
}

Status ApiService::ServerAction(grpc::ServerContext* context,
                                const x::api::ServerActionRequest* request,
                                x::api::ServerActionResponse*) {
    return unimplemented(*context, "ServerAction", *request);
}

Status ApiService::Deploy(grpc::ServerContext* context, const x::api::DeployRequest* request,
                          x::api::DeployResponse*) {
    return unimplemented(*context, "Deploy", *request);
}

Status ApiService::GenerateCert(grpc::ServerContext* context,
                                const x::api::GenerateCertRequest* request,
                                x::api::GenerateCertResponse*) {
    return unimplemented(*context, "GenerateCert", *request);
}

Status ApiService::SpeedTest(grpc::ServerContext* context, const x::api::SpeedTestRequest* request,
                             grpc::ServerWriter<x::api::SpeedTestResponse>* writer) {
    return m_gate.run(*context, "SpeedTest", MessageJson::redacted(*request), [&] {
        for (const x::HandlerConfig& handler : request->handlers()) {
            if (context->IsCancelled()) return Status(StatusCode::CANCELLED, "cancelled");
            const std::string tag = HandlerTarget::of(handler).tag;
            x::api::SpeedTestResponse response;
            response.set_tag(tag);
            if (const auto scripted = m_controls.speed(tag))
                response.set_down(*scripted);
            else
                response.set_down(probe(handler).ping() > 0 ? 1'000'000 : 0);
            if (!writer->Write(response)) return Status(StatusCode::CANCELLED, "stream closed");
        }
        return Status::OK;
    });
}

Status ApiService::Decode(grpc::ServerContext* context, const x::api::DecodeRequest* request,
                          x::api::DecodeResponse*) {
    return unimplemented(*context, "Decode", *request);
}

Status ApiService::unimplemented(grpc::ServerContext& context, const char* name,
                                 const google::protobuf::Message& request) {
    return m_gate.run(context, name, MessageJson::redacted(request), [name] {
        return Status(StatusCode::UNIMPLEMENTED,
                      std::string(name) + " is not implemented by the development core");
    });
}

x::api::HandlerUsableResponse ApiService::probe(const x::HandlerConfig& handler) const {
    const HandlerTarget target = HandlerTarget::of(handler);
    x::api::HandlerUsableResponse reply;
    auto scripted = m_controls.handlerUsable(target.tag);
    if (!scripted) scripted = m_controls.handlerUsable(target.hostPort());
    if (scripted) {
        reply.set_ping(scripted->ping);
        reply.set_ip(scripted->ip);
        return reply;
    }
    if (const auto result = TcpProbe::connect(target.address, target.port, probeTimeout)) {
        reply.set_ping(result->pingMs);
        reply.set_ip(result->peerIp);
    } else {
        reply.set_ping(-1);
    }
    return reply;
}

} // namespace devcore
