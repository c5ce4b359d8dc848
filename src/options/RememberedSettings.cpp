#include "options/RememberedSettings.h"

#include "options/SettingsText.h"

#include <algorithm>

namespace aerolyre {

RememberedSettings::RememberedSettings(const std::vector<OptionRow>& rows, StartOptions kept)
    : FRows(rows), FKept(std::move(kept)) {}

bool RememberedSettings::Follow(const StartOptions& now, const std::string& chosen) {
    if (!FLast) {
        FLast = now;
        return false;
    }
    const auto before = KeptSettings(FRows, FKept);
    for (const OptionRow& row : FRows) {
        if (!row.remembered) {
            continue;
        }
        const bool take = chosen == row.name ||
                          (chosen == PresetOption && row.name != PortOption) ||
                          KeptValue(row, now) != KeptValue(row, *FLast);
        if (take) {
            // A file that no longer reads keeps the value kept before.
            CopyOption(row, now, FKept);
        }
    }
    // now holds no conflict: the two options of one take its values together.
    for (std::size_t guard = 0; guard < FRows.size(); ++guard) {
        const OptionConflict* conflict = ConflictIn(FKept);
        if (conflict == nullptr) {
            break;
        }
        for (const OptionRow& row : FRows) {
            if (row.name == conflict->first || row.name == conflict->second) {
                CopyOption(row, now, FKept);
            }
        }
    }
    FLast = now;
    return KeptSettings(FRows, FKept) != before;
}

} // namespace aerolyre
