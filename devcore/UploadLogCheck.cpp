/*
 * Turns an uploaded log record into a JSON summary and derives the gRPC answer from that summary
 * alone. uploadLogSummary has the signature judged over a UTF-16 prefix of the body, words the
 * refusal, and copies from the body just its member names and reason. uploadLogAnswer then reads
 * the "signature" and "refused" entries back, so their strings and null values are a contract
 * between the two.
 */
#include "UploadLogCheck.h"

#include "x/api/api.pb.h"

#include <grpcpp/support/status.h>
#include <nlohmann/json.hpp>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>

namespace devcore {
namespace {

constexpr std::size_t kSignedUnits = 1024;

std::string hexOf(const unsigned char* bytes, unsigned int length) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 0xf];
    }
    return out;
}

std::string signatureCheck(const x::api::UploadLogRequest& request, const std::optional<std::string>& key) {
    // A missing key gets its own verdict, since uploadLogAnswer tells it apart from a mismatch by
    // this exact word.
    if (!key) return "unchecked";
    const std::string prefix = utf16Prefix(request.body(), kSignedUnits);
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key->data(), static_cast<int>(key->size()),
              reinterpret_cast<const unsigned char*>(prefix.data()), prefix.size(), digest.data(), &length))
        return "invalid";
    const std::string expected = hexOf(digest.data(), length);
    // The sizes are compared first because CRYPTO_memcmp reads expected.size() bytes from both
    // sides. The hex is lower case, so the same digest in capitals does not match.
    const bool same = expected.size() == request.secret().size() &&
                      CRYPTO_memcmp(expected.data(), request.secret().data(), expected.size()) == 0;
    return same ? "valid" : "invalid";
}

} // namespace

std::string utf16Prefix(const std::string& utf8, std::size_t units) {
    std::size_t counted = 0;
    std::size_t at = 0;
    while (at < utf8.size() && counted < units) {
        const auto lead = static_cast<unsigned char>(utf8[at]);
        // The lead byte gives the sequence's length; four bytes mean a character that takes two
        // units. With "a", such a character and units 2, counted is 1 and 1 + 2 exceeds 2, so the
        // result is "a" and U+FFFD.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const std::size_t width = length == 4 ? 2 : 1;
        if (counted + width > units) return utf8.substr(0, at) + "\xEF\xBF\xBD";
        at += length;
        counted += width;
    }
    return utf8.substr(0, std::min(at, utf8.size()));
}

nlohmann::json uploadLogSummary(const x::api::UploadLogRequest& request, const std::optional<std::string>& key) {
    const std::string signature = signatureCheck(request, key);
    const nlohmann::json refused = signature == "valid" ? nlohmann::json()
                                   : key ? nlohmann::json("the signature does not match the signing key")
                                         : nlohmann::json("no signing key is set");
    nlohmann::json summary = {{"size", request.ByteSizeLong()},
                              {"url", request.url()},
                              {"version", request.version()},
                              {"signature", signature},
                              {"refused", refused}};
    // ordered_json keeps the members in document order, which plain json would sort. With
    // exceptions off, a body that is not JSON parses to a discarded value and lands in the null
    // branch.
    const nlohmann::ordered_json body = nlohmann::ordered_json::parse(request.body(), nullptr, false);
    if (body.is_object()) {
        nlohmann::json members = nlohmann::json::array();
        for (const auto& [name, value] : body.items()) members.push_back(name);
        summary["members"] = std::move(members);
        const auto reason = body.find("reason");
        summary["reason"] = reason != body.end() && reason->is_string() ? nlohmann::json(*reason) : nlohmann::json();
    } else {
        summary["members"] = nullptr;
        summary["reason"] = nullptr;
    }
    return summary;
}

grpc::Status uploadLogAnswer(const nlohmann::json& summary) {
    const auto refused = summary.find("refused");
    if (refused == summary.end() || !refused->is_string()) return grpc::Status::OK;
    const std::string message = "log upload refused: " + refused->get<std::string>();
    const bool hasKey = summary.value("signature", "") != "unchecked";
    return grpc::Status(hasKey ? grpc::StatusCode::UNAUTHENTICATED : grpc::StatusCode::FAILED_PRECONDITION, message);
}

} // namespace devcore
