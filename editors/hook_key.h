// A Qt key event as the keyboard hook of the key capture sees it: the
// virtual-key code from the Qt key, the scan code with its extended flag
// from the native key code (evdev + 8 on X11 and Wayland), and from both
// the KeyCode the capture decides on, so that Enter and keypad Enter, the
// two Shifts and the keypad with Num Lock off come out as the keys they are.
#pragma once

#include <cstdint>

#include "model/key_codes.h"

namespace editors {

struct HookKey {
  uint32_t vk = 0;
  uint32_t keyData = 0;  // scan code in bits 16..23, extended flag in bit 24
};

// `qtKey` is a Qt::Key, `keypad` whether Qt marked the event as coming from
// the keypad, `nativeScanCode` what QKeyEvent::nativeScanCode() gives (0
// when unknown).
HookKey HookKeyOfEvent(int qtKey, bool keypad, uint32_t nativeScanCode);
// The key of the event; 0 for keys the key table does not know.
model::KeyCode KeyCodeOfEvent(int qtKey, bool keypad, uint32_t nativeScanCode);

}  // namespace editors
