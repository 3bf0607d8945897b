#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

namespace grpc {
class Status;
}
namespace x::api {
class UploadLogRequest;
}

namespace devcore {

// What the journal keeps of one log upload: its size, address and version, whether the signature
// matches the key (HMAC-SHA256 over the first 1024 UTF-16 units of the body), why it is refused
// ("refused": null when it is not), the record's member names in order and its reason. Never the
// packed logs nor the signature itself.
nlohmann::json uploadLogSummary(const x::api::UploadLogRequest& request, const std::optional<std::string>& key);

// The refusal a summary carries, as a collection service would answer it: a signature that does
// not match the key is UNAUTHENTICATED, an upload with no key to check it against
// FAILED_PRECONDITION; OK when the signature matches.
grpc::Status uploadLogAnswer(const nlohmann::json& summary);

// The UTF-8 of the text's first `units` UTF-16 units; a pair cut in half ends in U+FFFD.
std::string utf16Prefix(const std::string& utf8, std::size_t units);

} // namespace devcore
