#include "FirstPaintMark.h"

#include "Log.h"
#include "NodeTable.h"

#include <QApplication>
#include <QEvent>
#include <QFile>

#include <spdlog/spdlog.h>

#include <ctime>
#include <unistd.h>

namespace host {
namespace {

// Since the kernel started the process: field 22 of /proc/self/stat, in clock ticks since boot.
qint64 millisecondsSinceProcessStart() {
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray text = stat.readAll();
    // The command name may hold spaces; the fields that follow it start after its ')'.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    constexpr int kStartTimeAfterName = 22 - 3;
    if (fields.size() <= kStartTimeAfterName) return -1;
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    timespec now{};
    if (ticksPerSecond <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0) return -1;
    const qint64 startMs = fields[kStartTimeAfterName].toLongLong() * 1000 / ticksPerSecond;
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000 - startMs;
}

// The rows the node page shows as painted: the table's, or none where the hint of an empty
// catalogue is painted in its place; -1 for any other paint.
int paintedRows(QObject* watched) {
    if (watched->objectName() == QLatin1String("nodesEmpty")) return 0;
    auto* table = qobject_cast<nodes::NodeTable*>(watched->parent());
    if (!table || table->viewport() != watched || !table->model()) return -1;
    return table->model()->rowCount();
}

} // namespace

bool FirstPaintMark::requested() { return qEnvironmentVariableIntValue("OMBRIX_MARK_FIRST_PAINT") == 1; }

FirstPaintMark::FirstPaintMark() {
    if (auto app = spdlog::get(engine::kAppLoggerName)) app->set_level(spdlog::level::debug);
    qApp->installEventFilter(this);
}

FirstPaintMark::~FirstPaintMark() { qApp->removeEventFilter(this); }

bool FirstPaintMark::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Paint) return false;
    const int rows = paintedRows(watched);
    if (rows < 0) return false;
    if (rows == m_markedRows) return false;
    m_markedRows = rows;
    // Queued, so the line comes after this paint has been done.
    QMetaObject::invokeMethod(
        this, [rows] { engine::logDebug(firstPaintLine(millisecondsSinceProcessStart(), rows)); },
        Qt::QueuedConnection);
    return false;
}

QString firstPaintLine(qint64 millisecondsSinceStart, int rows) {
    return QStringLiteral("Nodes page painted: %1 ms after process start, %2 rows").arg(millisecondsSinceStart).arg(rows);
}

} // namespace host
