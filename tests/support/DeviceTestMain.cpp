// Test main for the device tests: a Qt core application, so that posted events (the done
// notice of long MIDI messages) are delivered while TMidiOut waits.
#include "support/PrivateConfigHome.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    const aerolyre::PrivateConfigHome config;
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
