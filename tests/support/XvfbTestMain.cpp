// Entry point of the tests on the program as main assembles it: a private X server (Xvfb) of
// its own, and the real application object on Qt's X11 platform, so that the window is a real
// X window. The server ends with the tests, and with the process should it die.
#include "app/TApplication.h"
#include "support/PrivateConfigHome.h"
#include "ui/HandlerBoundary.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/prctl.h>

using namespace aerolyre;

int main(int argc, char** argv) {
    const PrivateConfigHome config;
    QProcess xvfb;
    xvfb.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    xvfb.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Xvfb writes its display number to the descriptor given once it takes clients. Without
    // -noreset it resets whenever its last client leaves and drops one connecting meanwhile.
    xvfb.start(QStringLiteral("Xvfb"),
               {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                QStringLiteral("tcp"), QStringLiteral("-noreset")});
    if (!xvfb.waitForStarted(10000)) {
        std::fprintf(stderr, "cannot start Xvfb (Debian package xvfb): %s\n",
                     xvfb.errorString().toLocal8Bit().constData());
        return 1;
    }
    QByteArray display;
    while (!display.contains('\n') && xvfb.waitForReadyRead(10000)) {
        display += xvfb.readAllStandardOutput();
    }
    display = display.trimmed();
    if (display.isEmpty()) {
        std::fprintf(stderr, "Xvfb did not tell its display\n");
        return 1;
    }
    if (setenv("DISPLAY", (":" + display.toStdString()).c_str(), 1) != 0 ||
        setenv("QT_QPA_PLATFORM", "xcb", 1) != 0) {
        std::perror("setenv");
        return 1;
    }
    int status = 0;
    {
        TApplication application(argc, argv, &ShowEscapedException);
        ::testing::InitGoogleTest(&argc, argv);
        status = RUN_ALL_TESTS();
    }
    xvfb.terminate();
    xvfb.waitForFinished(10000);
    return status;
}
