#pragma once

#include <QFileDevice>
#include <QImage>
#include <QString>

namespace aerolyre {

/// Writes image as a Windows BMP file named fileName. The file appears whole or not at all:
/// it is written beside the target under a temporary name and renamed into place, replacing
/// any file of that name. Throws std::runtime_error naming the file and the reason (the
/// system's text for the error); the target is then left as it was.
void SaveBitmapFile(const QImage& image, const QString& fileName);

/// Writes image as BMP into file, which is open for writing, at its descriptor's position;
/// fileName is the name that errors give. Throws std::runtime_error "Cannot save the image
/// as NAME: REASON", where a failed write's REASON is strerror of its errno (ENOSPC on a
/// full disk: "No space left on device"); what was written before stays in file.
void WriteBitmap(const QImage& image, QFileDevice& file, const QString& fileName);

} // namespace aerolyre
