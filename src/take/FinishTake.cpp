/*
 * Finishes the take under a generated .mid name and prints the returned message to stderr, unless
 * it is empty.
 */
#include "take/FinishTake.h"

#include "base/SavedFileName.h"
#include "take/TakeRecorder.h"

#include <cstdio>

namespace aerolyre {

void FinishTake(TakeRecorder& take) {
    if (const std::string said = take.FinishSavingUnsaved(SavedFileName(".mid")); !said.empty()) {
        std::fprintf(stderr, "aerolyre: %s\n", said.c_str());
    }
}

} // namespace aerolyre
