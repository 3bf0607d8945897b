#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

namespace google::protobuf {
class Message;
}

namespace db {

// One field of a row's map form: null, a plain value, the bytes, or the message itself.
using JsonValue = std::variant<std::nullptr_t, std::int64_t, double, bool, QString, QByteArray,
                               std::shared_ptr<const google::protobuf::Message>>;
// Field name to value, in field order.
using JsonMap = std::vector<std::pair<QString, JsonValue>>;

} // namespace db
