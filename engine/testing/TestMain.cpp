#include "RunAllTests.h"

#include <QApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdlib>

// Every test executable runs on an offscreen Qt platform with a real event loop. Whatever still
// asks Qt for a standard folder gets a test folder of its own, never one of the user's.
int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return engine::testing::runAllTests();
}
