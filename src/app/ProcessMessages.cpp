/*
 * Lets Qt handle its pending events, then returns to the caller.
 */
#include "app/ProcessMessages.h"

#include <QCoreApplication>

namespace aerolyre {

void ProcessMessages() {
    QCoreApplication::processEvents();
}

} // namespace aerolyre
