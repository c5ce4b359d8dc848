#include "play/PitchPath.h"

#include <algorithm>
#include <cmath>

namespace aerolyre {

int PositionBend(int x, int width) {
    x = std::clamp(x, 0, width);
    // Division first, in double precision, then cut toward zero.
    return std::clamp(static_cast<int>(std::trunc((16384.0 / width) * x)) - 8192, -8192, 8191);
}

int SnapBend(int bend, int note, int range, const Scale& scale, int percent) {
    if (percent <= 0 || range <= 0) {
        return bend;
    }
    const double s = std::min(percent, 100) / 100.0;
    const double played = note + bend / 8192.0 * range;
    const double target = scale.Nearest(played);
    const double sent = played + s * (target - played);
    const double snapped = std::round((sent - note) * 8192.0 / range); // half away from zero
    return static_cast<int>(std::clamp(snapped, -8192.0, 8191.0));
}

} // namespace aerolyre
