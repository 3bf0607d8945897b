/*
 * Supplies the out-of-line half of the row codec: the error raised when a non-null column reads as
 * NULL, and the text each plain field type contributes to a row's printed form.
 */
#include "RowCodec.h"

#include "AppError.h"

#include <google/protobuf/descriptor.h>

namespace db::codec {

void throwNullInNotNull(const Statement& s, int column, const ColumnSpec& spec) {
    throw engine::AppError(QStringLiteral("Unexpected NULL in the non-null column %1 (result column %2)")
                               .arg(spec.name, s.columnName(column)));
}

QString fieldText(std::int64_t v) { return QString::number(v); }
// QString::number keeps six significant digits, so 1234567.0 prints as 1.23457e+06.
QString fieldText(double v) { return QString::number(v); }
QString fieldText(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
QString fieldText(const QString& v) { return v; }
// Prints the length only: three bytes give bytes(3).
QString fieldText(const QByteArray& v) { return QStringLiteral("bytes(%1)").arg(v.size()); }
QString fieldText(AuthMethod v) { return QStringLiteral("AuthMethod.") + authMethodName(v); }

// Only the type and size: message contents may hold what a text form must not show.
QString fieldText(const Message& v) {
    return QString::fromStdString(v.GetDescriptor()->full_name()) +
           QStringLiteral("(%1 bytes)").arg(static_cast<qulonglong>(v.ByteSizeLong()));
}

} // namespace db::codec
