#pragma once

#include <QImage>
#include <QString>

namespace aerolyre {

/// Writes image as a Windows BMP file named fileName. The file appears whole or not at all:
/// it is written beside the target under a temporary name and renamed into place, replacing
/// any file of that name. Throws std::runtime_error naming the file and the reason.
void SaveBitmapFile(const QImage& image, const QString& fileName);

} // namespace aerolyre
