#include "DamagedDatabase.h"

#include "AppError.h"
#include "Connection.h"
#include "SqlError.h"

namespace db {

bool isDamagedFile(const engine::AppError& error) {
    const auto code = error.code();
    if (!code) return false;
    const int primary = *code & 0xff;
    return primary == kSqliteCorrupt || primary == kSqliteNotADatabase;
}

void checkIntact(Connection& connection) {
    // quick_check reads every page's structure (not the index contents, which integrity_check
    // would compare at many times the cost); one finding is enough to refuse the file.
    Statement check = connection.prepare(QStringLiteral("PRAGMA quick_check(1)"));
    if (!check.step()) return;
    const QString finding = check.columnText(0);
    if (finding == QLatin1String("ok")) return;
    // One line: the finding goes into a message.
    throw engine::AppError(QStringLiteral("database disk image is malformed: ") + finding.simplified(), kSqliteCorrupt);
}

QString damagedDatabaseText(UiLanguage language, const QString& path) {
    if (language == UiLanguage::Chinese)
        return QStringLiteral("配置文件的数据库已损坏：%1。请将该文件移走或换回备份，然后重新启动 Ombrix。").arg(path);
    return QStringLiteral("The profile's database is damaged: %1. Move the file aside or put back a copy, "
                          "then start Ombrix again.")
        .arg(path);
}

} // namespace db
