// The mouse wheel over a control that it would change (a drop-down list, say) changes it only
// while the control has the keyboard focus, as in most desktop forms: a stray turn of the
// wheel while playing must not change the device.
#pragma once

class QWidget;

namespace aerolyre {

/// From now on, wheel events reach widget only while it has the keyboard focus; the others
/// are dropped. The filter lives as long as the widget.
void RequireFocusForWheel(QWidget* widget);

} // namespace aerolyre
