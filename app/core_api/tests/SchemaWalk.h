#pragma once

#include <google/protobuf/descriptor.h>

#include <vector>

namespace core_api::testing {

// The schema as compiled into core_api_messages: every file under the proto root, read back
// from the generated descriptor pool. Map entry messages are left out.
struct Schema {
    std::vector<const google::protobuf::FileDescriptor*> files;
    std::vector<const google::protobuf::Descriptor*> messages;
    std::vector<const google::protobuf::EnumDescriptor*> enums;
    std::vector<const google::protobuf::ServiceDescriptor*> services;
    // Files under the proto root that the pool does not know (not compiled in).
    std::vector<std::string> missingFiles;
};

const Schema& compiledSchema();

} // namespace core_api::testing
