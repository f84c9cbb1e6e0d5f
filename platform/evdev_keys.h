// The keys of a Linux input event in the form the key capture of the key
// assignment dialog decides on: the scan code of scan code set 1 with the
// extended (E0) flag, packed as a keyboard hook's key data (scan code in
// bits 16..23, extended flag in bit 24). Both X11 and Wayland deliver the
// evdev code of a key plus 8 as its native scan code, so the same key reads
// the same on either, whatever the keyboard layout.
#pragma once

#include <cstdint>
#include <optional>

namespace platform {

// What X11 and Wayland add to an evdev code to make their key code.
inline constexpr uint32_t kNativeKeycodeOffset = 8;

// The key data of an evdev key code (linux/input-event-codes.h); none for
// codes this keyboard has no key for.
std::optional<uint32_t> KeyDataOfEvdev(uint32_t evdevCode);
// The same for a native key code of X11 or Wayland (evdev + 8).
std::optional<uint32_t> KeyDataOfNativeKeycode(uint32_t nativeKeycode);

}  // namespace platform
