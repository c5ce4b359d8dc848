/*
 * Dispatches pending Qt events synchronously, so their handlers run before it returns.
 */
#include "platform/ProcessMessages.h"

#include <QCoreApplication>

void ProcessMessages() {
    QCoreApplication::processEvents();
}
