/*
 * Joins a fixed prefix, the local time to the second and suffix, which must bring its own dot; two
 * calls within one second give the same name.
 */
#include "ui/SavedFileName.h"

#include <QDateTime>

namespace aerolyre {

QString SavedFileName(const QString& suffix) {
    return QStringLiteral("Aerolyre_") +
           QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")) + suffix;
}

} // namespace aerolyre
