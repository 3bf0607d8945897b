#pragma once

#include "AppError.h"

namespace db {

// A row or companion that cannot be written as it is; nothing was executed.
class RowValidationError : public engine::AppError {
public:
    explicit RowValidationError(QString message)
        : engine::AppError(std::move(message), QStringLiteral("invalid-data")) {}
    QString toString() const { return QStringLiteral("InvalidDataException: ") + text(); }
};

} // namespace db
