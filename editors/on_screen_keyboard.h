// Starting the desktop's on-screen keyboard for the key assignment dialog's
// keyboard button: Onboard where it is installed, otherwise GNOME's own
// screen keyboard where the session is GNOME's.
#pragma once

namespace editors {

// True when an on-screen keyboard was started or switched on; false, with
// nothing done, when the desktop has none this program knows.
bool StartOnScreenKeyboard();

}  // namespace editors
