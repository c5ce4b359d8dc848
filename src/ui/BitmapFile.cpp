#include "ui/BitmapFile.h"

#include <QImageWriter>
#include <QSaveFile>

#include <stdexcept>

namespace aerolyre {

namespace {

[[noreturn]] void Fail(const QString& fileName, const QString& reason) {
    throw std::runtime_error(
        QStringLiteral("Cannot save the image as %1: %2").arg(fileName, reason).toStdString());
}

} // namespace

void SaveBitmapFile(const QImage& image, const QString& fileName) {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        Fail(fileName, file.errorString());
    }
    QImageWriter writer(&file, "bmp");
    if (!writer.write(image)) {
        file.cancelWriting();
        Fail(fileName, writer.errorString());
    }
    if (!file.commit()) {
        Fail(fileName, file.errorString());
    }
}

} // namespace aerolyre
