/*
 * Wraps messages in google.protobuf.Any and takes them out again. pack() writes the type URL and
 * the serialised bytes; unpackTo() compares the name in the URL with the target's type before it
 * parses anything.
 */
#include "AnyPacking.h"

#include "AppError.h"
#include "MessageBytes.h"
#include "MessageParsing.h"

#include <google/protobuf/any.pb.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

namespace core_api {

// For Any itself this gives "type.googleapis.com/google.protobuf.Any".
std::string typeUrlOf(const google::protobuf::Descriptor& type) {
    return std::string(kTypeUrlPrefix) + "/" + type.full_name();
}

google::protobuf::Any pack(const google::protobuf::Message& message) {
    google::protobuf::Any any;
    any.set_type_url(typeUrlOf(*message.GetDescriptor()));
    any.set_value(toBytes(message));
    return any;
}

void unpackTo(const google::protobuf::Any& any, google::protobuf::Message& target) {
    const std::string& url = any.type_url();
    const std::size_t slash = url.rfind('/');
    // A URL without a slash gives an empty name, which matches no type and is refused. "a/b/T"
    // gives "T".
    const std::string typeName = slash == std::string::npos ? std::string() : url.substr(slash + 1);
    const std::string& targetName = target.GetDescriptor()->full_name();
    if (typeName != targetName) {
        throw engine::AppError(QStringLiteral("The type of the Any message (%1) does not match the given\n"
                                              "unpacker (%2).\n")
                                   .arg(QString::fromStdString(typeName), QString::fromStdString(targetName)),
                               QStringLiteral("invalid-data"));
    }
    // Reached only when the names match, so a mismatch leaves the target untouched.
    parseInto(target, any.value());
}

} // namespace core_api
