// The reasons a failed image save gives: the system's own text for the error, not a generic
// one. /dev/full fails every write with ENOSPC, as a full disk does.
#include "ui/BitmapFile.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace aerolyre {

namespace {

TEST(BitmapFile, FullDiskGivesTheSystemsReason) {
    if (!QFile::exists(QStringLiteral("/dev/full"))) {
        GTEST_SKIP() << "this system has no /dev/full";
    }
    const std::string expected =
        "Cannot save the image as Full.bmp: " + std::string(std::strerror(ENOSPC));
    // A small image fits in a write buffer and would fail only when flushed; a large one
    // fails while it is being written. Both must give the reason.
    for (const QSize size : {QSize(1, 1), QSize(400, 300)}) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        // A plain file opened on the device: SaveBitmapFile would write a temporary file
        // beside it and, as root, rename that over the device.
        QFile full(QStringLiteral("/dev/full"));
        ASSERT_TRUE(full.open(QIODevice::WriteOnly)) << full.errorString().toStdString();
        try {
            WriteBitmap(image, full, QStringLiteral("Full.bmp"));
            ADD_FAILURE() << "no error for " << size.width() << "x" << size.height();
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), expected) << size.width() << "x" << size.height();
        }
    }
}

} // namespace

} // namespace aerolyre
