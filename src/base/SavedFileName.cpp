#include "base/SavedFileName.h"

#include <ctime>

namespace aerolyre {

std::string SavedFileName(const std::string& suffix) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char stamp[32] = "00000000_000000";
    // Without the local time (no time zone data) the name still has its 15 characters.
    if (::localtime_r(&now, &local) != nullptr) {
        (void)std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &local);
    }
    return "Aerolyre_" + std::string(stamp) + suffix;
}

} // namespace aerolyre
