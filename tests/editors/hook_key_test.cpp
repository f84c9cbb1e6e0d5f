// Qt key events (the native scan code is evdev + 8 on X11 and Wayland)
// become the keys the capture decides on.
#include "editors/hook_key.h"

#include <gtest/gtest.h>

#include <Qt>

#include "model/key_codes.h"

namespace {

struct Case {
  uint32_t evdev;
  int qtKey;
  bool keypad;
  model::KeyCode expected;
  const char* what;
};

TEST(HookKeyTest, EvdevCodeAndQtKeyGiveTheKey) {
  const Case cases[] = {
      {28, Qt::Key_Return, false, 0x01C, "Enter"},
      {96, Qt::Key_Enter, true, model::kKeyNumEnter, "keypad Enter"},
      {42, Qt::Key_Shift, false, 0x02A, "left Shift"},
      {54, Qt::Key_Shift, false, model::kKeyRightShift, "right Shift"},
      {97, Qt::Key_Control, false, 0x11D, "right Ctrl"},
      {79, Qt::Key_End, true, 0x04F, "keypad 1, Num Lock off"},
      {79, Qt::Key_1, true, 0x04F, "keypad 1, Num Lock on"},
      {107, Qt::Key_End, false, 0x14F, "End"},
      {103, Qt::Key_Up, false, 0x148, "Up"},
      {30, Qt::Key_A, false, 0x01E, "A"},
      // A layout that moves letters: the capture takes the letter the layout
      // gives (its VK), as the key table's rule for scan codes that
      // disagree with the VK says.
      {30, Qt::Key_Q, false, 0x010, "Q on an AZERTY layout, where US has A"},
      {125, Qt::Key_Meta, false, 0x15B, "left Win"},
      {99, Qt::Key_Print, false, model::kKeyPrintScreen, "Print Screen"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(editors::KeyCodeOfEvent(c.qtKey, c.keypad, c.evdev + 8), c.expected) << c.what;
}

TEST(HookKeyTest, WithoutANativeCodeTheQtKeyDecidesAndUnknownKeysGiveNothing) {
  EXPECT_EQ(editors::KeyCodeOfEvent(Qt::Key_B, false, 0), 0x030);
  EXPECT_EQ(editors::KeyCodeOfEvent(Qt::Key_F5, false, 0), 0x03F);
  EXPECT_EQ(editors::KeyCodeOfEvent(Qt::Key_VolumeUp, false, 0), model::kNoKey);
  EXPECT_EQ(editors::KeyCodeOfEvent(Qt::Key_unknown, false, 0), model::kNoKey);
}

}  // namespace
