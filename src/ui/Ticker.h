// A timer for work that needs ticks only for a while, such as a note rounding while the
// pointer stands still: it runs while its owner wants ticks, and only then.
#pragma once

#include <QTimer>

namespace aerolyre {

class Ticker final : public QTimer {
    Q_OBJECT

public:
    /// Ticks every ms milliseconds (1 or more), as precisely as the system allows, once
    /// Follow starts it.
    Ticker(int ms, QObject* parent);
    /// Starts the ticks when wanted and stops them when not; running, it keeps its phase.
    void Follow(bool wanted);
};

} // namespace aerolyre
