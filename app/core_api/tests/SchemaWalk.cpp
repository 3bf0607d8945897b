/*
 * Collects the descriptors of the compiled schema for the tests to compare. The .proto files on
 * disk decide which names are looked up in protobuf's generated pool, so a file that was not
 * compiled in is noticed instead of silently absent. The walk runs once, on the first call of
 * compiledSchema, and later calls return the same object. The descriptors belong to the pool, not
 * to the Schema.
 */
#include "SchemaWalk.h"

#include <google/protobuf/descriptor.pb.h>

#include <QDir>
#include <QDirIterator>

#include <algorithm>

namespace core_api::testing {

namespace {

using google::protobuf::Descriptor;

void addMessage(Schema& schema, const Descriptor* message) {
    // Map entry types are generated for each map field and would inflate the message count.
    if (message->options().map_entry()) return;
    schema.messages.push_back(message);
    for (int i = 0; i < message->enum_type_count(); ++i) schema.enums.push_back(message->enum_type(i));
    for (int i = 0; i < message->nested_type_count(); ++i) addMessage(schema, message->nested_type(i));
}

Schema walk() {
    Schema schema;
    const QDir root(QStringLiteral(CORE_API_PROTO_ROOT));
    QStringList paths;
    QDirIterator it(root.path(), {QStringLiteral("*.proto")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) paths << root.relativeFilePath(it.next());
    // The iterator promises no order; sorting keeps the result the same between runs.
    std::sort(paths.begin(), paths.end());
    for (const QString& path : paths) {
        const auto* file = google::protobuf::DescriptorPool::generated_pool()->FindFileByName(path.toStdString());
        if (file == nullptr) {
            schema.missingFiles.push_back(path.toStdString());
            continue;
        }
        schema.files.push_back(file);
        for (int i = 0; i < file->message_type_count(); ++i) addMessage(schema, file->message_type(i));
        for (int i = 0; i < file->enum_type_count(); ++i) schema.enums.push_back(file->enum_type(i));
        for (int i = 0; i < file->service_count(); ++i) schema.services.push_back(file->service(i));
    }
    return schema;
}

} // namespace

const Schema& compiledSchema() {
    static const Schema schema = walk();
    return schema;
}

} // namespace core_api::testing
