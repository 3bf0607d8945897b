#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

// Every test executable runs on an offscreen Qt platform with a real event loop.
int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
