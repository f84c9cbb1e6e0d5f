/*
 * Turns a Qt key event into the two values a Windows keyboard hook would report, a virtual-key
 * code and key data holding the scan code, and then asks the key table for the KeyCode of that
 * pair. VkOfQtKey works from the Qt key alone and uses the keypad flag to move digits and
 * operators to their keypad codes. The native key code supplies the key data, so events that carry
 * the same Qt key can still give different codes.
 */
#include "editors/hook_key.h"

#include <Qt>

#include "model/key_table.h"
#include "platform/evdev_keys.h"

namespace editors {
namespace {

// Windows virtual-key codes of the Qt keys that name a key of their own.
uint32_t VkOfQtKey(int key, bool keypad) {
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<uint32_t>(key);  // 'A'..'Z'
  // Keypad digits take the run that starts at 0x60, so keypad 7 gives 0x60 + 7 = 0x67. Other
  // digits keep the Qt value, as letters do.
  if (key >= Qt::Key_0 && key <= Qt::Key_9)
    return keypad ? 0x60 + static_cast<uint32_t>(key - Qt::Key_0) : static_cast<uint32_t>(key);
  // F1..F24 follow one another: F5 gives 0x70 + 4 = 0x74.
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
    return 0x70 + static_cast<uint32_t>(key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Backspace:
      return 0x08;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return 0x0D;
    case Qt::Key_Shift:
      return 0x10;
    case Qt::Key_Control:
      return 0x11;
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
      return 0x12;
    case Qt::Key_Pause:
      return 0x13;
    case Qt::Key_CapsLock:
      return 0x14;
    case Qt::Key_Escape:
      return 0x1B;
    case Qt::Key_Space:
      return 0x20;
    case Qt::Key_PageUp:
      return 0x21;
    case Qt::Key_PageDown:
      return 0x22;
    case Qt::Key_End:
      return 0x23;
    case Qt::Key_Home:
      return 0x24;
    case Qt::Key_Left:
      return 0x25;
    case Qt::Key_Up:
      return 0x26;
    case Qt::Key_Right:
      return 0x27;
    case Qt::Key_Down:
      return 0x28;
    case Qt::Key_Print:
    case Qt::Key_SysReq:
      return 0x2C;
    case Qt::Key_Insert:
      return 0x2D;
    case Qt::Key_Delete:
      return 0x2E;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
      return 0x5B;
    case Qt::Key_Super_R:
      return 0x5C;
    case Qt::Key_Menu:
      return 0x5D;
    case Qt::Key_Asterisk:
      // Off the keypad the asterisk gets 0, the same value as a key with no mapping.
      return keypad ? 0x6A : 0;
    case Qt::Key_Plus:
      // Off the keypad, Plus gets the same code that Key_Equal gets.
      return keypad ? 0x6B : 0xBB;
    case Qt::Key_Minus:
      return keypad ? 0x6D : 0xBD;
    case Qt::Key_Period:
      return keypad ? 0x6E : 0xBE;
    case Qt::Key_Slash:
      return keypad ? 0x6F : 0xBF;
    case Qt::Key_NumLock:
      return 0x90;
    case Qt::Key_ScrollLock:
      return 0x91;
    case Qt::Key_Semicolon:
      return 0xBA;
    case Qt::Key_Equal:
      return 0xBB;
    case Qt::Key_Comma:
      return 0xBC;
    case Qt::Key_QuoteLeft:
      return 0xC0;
    case Qt::Key_BracketLeft:
      return 0xDB;
    case Qt::Key_Backslash:
      return 0xDC;
    case Qt::Key_BracketRight:
      return 0xDD;
    case Qt::Key_Apostrophe:
      return 0xDE;
    case Qt::Key_Less:
    case Qt::Key_Greater:
      return 0xE2;
    default:
      return 0;
  }
}

}  // namespace

HookKey HookKeyOfEvent(int qtKey, bool keypad, uint32_t nativeScanCode) {
  HookKey hook;
  hook.vk = VkOfQtKey(qtKey, keypad);
  // When the native code gives no key data, keyData stays 0 and only vk is known.
  if (const auto data = platform::KeyDataOfNativeKeycode(nativeScanCode)) hook.keyData = *data;
  return hook;
}

model::KeyCode KeyCodeOfEvent(int qtKey, bool keypad, uint32_t nativeScanCode) {
  const HookKey hook = HookKeyOfEvent(qtKey, keypad, nativeScanCode);
  // The table is asked whenever at least one of the two parts is known.
  if (hook.vk == 0 && hook.keyData == 0) return model::kNoKey;
  return model::CodeOfHookKey(hook.vk, hook.keyData);
}

}  // namespace editors
