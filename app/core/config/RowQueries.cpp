#include "RowQueries.h"

#include "AppError.h"

namespace core {

void throwNotSingleRow(std::size_t count) {
    throw engine::AppError(QStringLiteral("Expected exactly one row, found %1").arg(count));
}

void throwTooManyRows(std::size_t count) {
    throw engine::AppError(QStringLiteral("Expected at most one row, found %1").arg(count));
}

} // namespace core
