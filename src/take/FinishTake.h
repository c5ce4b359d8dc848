// The end of a take when the program ends: a take from the menu that was never saved, and that
// the user was not asked about (a signal, the display gone), is saved into the current
// directory first, and the terminal is told where.
#pragma once

namespace aerolyre {

class TakeRecorder;

/// Finishes take. An unsaved menu take is saved first as Aerolyre_yyyymmdd_hhmmss.mid in the
/// current directory, and stderr says where (or why not, and where it is kept).
void FinishTake(TakeRecorder& take);

} // namespace aerolyre
