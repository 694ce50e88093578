#pragma once

class QAbstractButton;

namespace pelorin::ui {

// On every desktop a focused push button is pressed by Return and keypad
// Enter as well as by Space. Qt presses it by Enter only when it is a
// default button, and a default button would also take Enter typed in a
// field. This gives the focused button Enter without making it a default.
void PressOnEnter(QAbstractButton& button);

} // namespace pelorin::ui
