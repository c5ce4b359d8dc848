#pragma once

#include <QFont>
#include <QString>

namespace aerolyre {

/// The named Windows font at a character height in logical pixels, which Qt scales. Where
/// the system lacks it, its Japanese gothic font stands in, and failing that its
/// user-interface font, at that height.
QFont WindowsFont(const QString& family, int pixelHeight);

} // namespace aerolyre
