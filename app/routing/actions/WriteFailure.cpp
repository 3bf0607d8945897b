/*
 * Logs a failed write, then shows either the caller's same-name message or a general failure that
 * carries the error text.
 */
#include "WriteFailure.h"

#include "MessageHost.h"

#include "AppError.h"
#include "Log.h"
#include "SqlError.h"

namespace routing {

void reportWriteFailure(const QString& operation, const std::exception& error, core::MessageHost& messages,
                        SameNameText sameName) {
    const QString text = engine::errorText(error);
    engine::logError(operation + QStringLiteral(" error: ") + text);
    // An exception of another type gives null here and so ends in the general message.
    const auto* appError = dynamic_cast<const engine::AppError*>(&error);
    // A name that is the table's key clashes as its primary key.
    const bool isNameClash = appError && (appError->code() == db::kConstraintUnique ||
                                          appError->code() == db::kConstraintPrimaryKey);
    if (sameName && isNameClash) {
        // Without localizations the clash is only logged.
        if (const auto texts = messages.localizations()) messages.showSnackBar(sameName(*texts));
        return;
    }
    messages.showFailure(QStringLiteral("更改未保存"), QStringLiteral("The change was not saved"), text);
}

} // namespace routing
