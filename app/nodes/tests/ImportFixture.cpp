/*
 * Runs the asynchronous import and group query to their end, so tests can call them like plain
 * functions. The results are then read back from the database and from the development core's
 * record of calls.
 */
#include "ImportFixture.h"

#include "RunTask.h"

namespace nodes::testing {

void ImportFixture::import(const QString& text) { engine::testing::runTask(importNodesFromText(text, services())); }

QStringList ImportFixture::namesInGroup(const QString& group) {
    QStringList names;
    // A row without a single-node configuration would add an empty name.
    for (const auto& row : engine::testing::runTask(m_repository->getGroupHandlers(group)))
        names << QString::fromStdString(row.config.outbound().tag());
    return names;
}

std::int64_t ImportFixture::groupCount() { return queryInt(QStringLiteral("SELECT COUNT(*) FROM outbound_handler_groups")); }

int ImportFixture::decodeCalls() {
    return static_cast<int>(m_stack->devcore().calls({QStringLiteral("Decode")}).size());
}

} // namespace nodes::testing
