#include "RunAllTests.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

// The routing logic needs the event loop (the database answers on it) and no widget, so these
// tests run on a core application; nothing asks for a platform plug-in.
int main(int argc, char** argv) {
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return engine::testing::runAllTests();
}
