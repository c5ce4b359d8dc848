/*
 * Lists the families in order of preference and leaves the choice to Qt. pixelHeight must be above
 * 0, as Qt ignores other pixel sizes.
 */
#include "ui/WindowsFont.h"

#include <QFontDatabase>
#include <QStringList>

namespace aerolyre {

QFont WindowsFont(const QString& family, int pixelHeight) {
    QFont font;
    const QStringList families{family, QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"),
                               QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()};
    font.setFamilies(families);
    font.setPixelSize(pixelHeight);
    return font;
}

} // namespace aerolyre
