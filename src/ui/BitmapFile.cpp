#include "ui/BitmapFile.h"

#include <QBuffer>
#include <QImageWriter>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <unistd.h>

namespace aerolyre {

namespace {

[[noreturn]] void Fail(const QString& fileName, const QString& reason) {
    throw std::runtime_error(
        QStringLiteral("Cannot save the image as %1: %2").arg(fileName, reason).toStdString());
}

[[noreturn]] void FailWithErrno(const QString& fileName, int error) {
    Fail(fileName, QString::fromLocal8Bit(std::strerror(error)));
}

} // namespace

void SaveBitmapFile(const QImage& image, const QString& fileName) {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        Fail(fileName, file.errorString());
    }
    try {
        WriteBitmap(image, file, fileName);
    } catch (...) {
        file.cancelWriting();
        throw;
    }
    if (!file.commit()) {
        Fail(fileName, file.errorString());
    }
}

void WriteBitmap(const QImage& image, QFileDevice& file, const QString& fileName) {
    // Encoded in memory first: an image writer that fails on its device gives only
    // "Unknown error", and a small image would fail later, when the buffer is flushed.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    (void)buffer.open(QIODevice::WriteOnly); // a buffer in memory always opens
    QImageWriter writer(&buffer, "bmp");
    if (!writer.write(image)) {
        Fail(fileName, writer.errorString());
    }
    // Straight to the descriptor, so that the reason is the system's text for this errno.
    if (!file.flush()) {
        Fail(fileName, file.errorString());
    }
    const int descriptor = file.handle();
    if (descriptor < 0) {
        FailWithErrno(fileName, EBADF);
    }
    const char* data = bytes.constData();
    auto left = static_cast<std::size_t>(bytes.size());
    while (left > 0) {
        const ssize_t written = ::write(descriptor, data, left);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            FailWithErrno(fileName, errno);
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

} // namespace aerolyre
