#include "DatabaseFixture.h"

#include "TestSupport.h"

#include <QFile>

namespace db::testing {

std::unique_ptr<AppDatabase> DatabaseFixture::makeDatabase(OpenHooks hooks) {
    return std::make_unique<AppDatabase>(supportDir(), recorder.environment(), std::move(hooks));
}

AppDatabase& DatabaseFixture::database() {
    if (!m_database) m_database = makeDatabase();
    return *m_database;
}

void DatabaseFixture::workerCaughtUp() {
    onWorker([](Connection&) {});
    engine::testing::drainEvents();
}

QString schemaDump(Connection& connection) {
    auto s = connection.prepare(
        "SELECT sql FROM sqlite_master WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite_%' ORDER BY rowid");
    QString out;
    while (s.step()) out += s.columnText(0) + ";\n";
    return out;
}

int queryInt(Connection& connection, const QString& sql) {
    auto s = connection.prepare(sql);
    if (!s.step()) return -1;
    return static_cast<int>(s.columnInt(0));
}

QString readFixture(const QString& name) {
    QFile file(QStringLiteral(DB_FIXTURE_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace db::testing
