/*
 * Turns a wish repeated at will into single starts and stops of a precise timer.
 */
#include "ui/Ticker.h"

namespace aerolyre {

Ticker::Ticker(int ms, QObject* parent) : QTimer(parent) {
    setTimerType(Qt::PreciseTimer);
    setInterval(ms);
}

// start() on a running timer begins its interval again, so frequent calls would keep putting the
// tick off.
void Ticker::Follow(bool wanted) {
    if (!wanted) {
        stop();
    } else if (!isActive()) {
        start();
    }
}

} // namespace aerolyre
