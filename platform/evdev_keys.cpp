#include "platform/evdev_keys.h"

#include <array>

namespace platform {
namespace {

// Scan code (set 1) of each evdev code, 0x100 set for the E0-prefixed keys;
// 0 where the keyboard has no such key.
constexpr std::array<uint16_t, 128> kScanOfEvdev = [] {
  std::array<uint16_t, 128> scan{};
  // Codes 1..88 of the main block and the keypad are the scan codes
  // themselves (Esc 1 .. F12 88), with gaps where PC keyboards have none.
  for (uint16_t code = 1; code <= 83; ++code) scan[code] = code;
  scan[86] = 0x56;  // the key beside left Shift on ISO keyboards
  scan[87] = 0x57;  // F11
  scan[88] = 0x58;  // F12
  // Num Lock shares 0x45 with Pause; the hook tells them apart by the
  // extended flag, which Num Lock carries.
  scan[69] = 0x145;
  scan[96] = 0x11C;   // keypad Enter
  scan[97] = 0x11D;   // right Ctrl
  scan[98] = 0x135;   // keypad /
  scan[99] = 0x137;   // Print Screen (Sys Rq)
  scan[100] = 0x138;  // right Alt
  scan[102] = 0x147;  // Home
  scan[103] = 0x148;  // Up
  scan[104] = 0x149;  // Page Up
  scan[105] = 0x14B;  // Left
  scan[106] = 0x14D;  // Right
  scan[107] = 0x14F;  // End
  scan[108] = 0x150;  // Down
  scan[109] = 0x151;  // Page Down
  scan[110] = 0x152;  // Insert
  scan[111] = 0x153;  // Delete
  scan[119] = 0x045;  // Pause
  scan[125] = 0x15B;  // left Win
  scan[126] = 0x15C;  // right Win
  scan[127] = 0x15D;  // App (menu)
  return scan;
}();

}  // namespace

std::optional<uint32_t> KeyDataOfEvdev(uint32_t evdevCode) {
  if (evdevCode >= kScanOfEvdev.size() || kScanOfEvdev[evdevCode] == 0) return std::nullopt;
  const uint32_t scan = kScanOfEvdev[evdevCode];
  return ((scan & 0xFF) << 16) | ((scan & 0x100) != 0 ? (1u << 24) : 0u);
}

std::optional<uint32_t> KeyDataOfNativeKeycode(uint32_t nativeKeycode) {
  if (nativeKeycode < kNativeKeycodeOffset) return std::nullopt;
  return KeyDataOfEvdev(nativeKeycode - kNativeKeycodeOffset);
}

}  // namespace platform
