#pragma once

class QLineEdit;

namespace pelorin::ui {

// People read the result figures to cut metal, so a disabled result field
// is drawn in the normal text colours, not in a disabled control's faded
// grey. The colours are taken again whenever the field's palette changes
// (the desktop switching between light and dark schemes), so the figures
// stay as readable as an input's.
void ShowDisabledAsNormal(QLineEdit& field);

} // namespace pelorin::ui
