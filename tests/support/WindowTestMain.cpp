// Entry point of the window tests: the real application object on Qt's offscreen platform,
// so that nothing needs a display.
#include "app/TApplication.h"
#include "support/PrivateConfigHome.h"
#include "ui/HandlerBoundary.h"

#include <gtest/gtest.h>

using namespace aerolyre;

int main(int argc, char** argv) {
    const PrivateConfigHome config;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv, &ShowEscapedException);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
