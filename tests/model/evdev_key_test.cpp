// Keys from Linux input events (X11 and Wayland give evdev + 8) become the
// key data the capture decides on, so that keys sharing a virtual-key code
// are told apart exactly as the keyboard hook's scan codes tell them apart.
#include <gtest/gtest.h>

#include "model/key_codes.h"
#include "model/key_table.h"
#include "platform/evdev_keys.h"

namespace {

struct Case {
  uint32_t evdev;
  uint32_t vk;
  model::KeyCode expected;
  const char* what;
};

TEST(EvdevKeyTest, KeysSharingAVirtualKeyAreToldApartByTheirScanCode) {
  const Case cases[] = {
      {30, 0x41, 0x01E, "A"},
      {28, 0x0D, 0x01C, "Enter"},
      {96, 0x0D, model::kKeyNumEnter, "keypad Enter"},
      {42, 0x10, 0x02A, "left Shift"},
      {54, 0x10, model::kKeyRightShift, "right Shift"},
      {29, 0x11, 0x01D, "left Ctrl"},
      {97, 0x11, 0x11D, "right Ctrl"},
      {79, 0x23, 0x04F, "keypad 1 with Num Lock off (VK End)"},
      {107, 0x23, 0x14F, "End"},
      {82, 0x2D, 0x052, "keypad 0 with Num Lock off (VK Insert)"},
      {110, 0x2D, 0x152, "Insert"},
      {69, 0x90, model::kKeyNumLock, "Num Lock"},
      {119, 0x13, 0x045, "Pause"},
      {99, 0x2C, model::kKeyPrintScreen, "Print Screen"},
      {125, 0x5B, 0x15B, "left Win"},
      {127, 0x5D, model::kKeyApp, "App"},
      {86, 0xE2, 0x056, "the ISO key beside left Shift"},
      {88, 0x7B, 0x058, "F12"},
  };
  for (const Case& c : cases) {
    const std::optional<uint32_t> data = platform::KeyDataOfEvdev(c.evdev);
    ASSERT_TRUE(data.has_value()) << c.what;
    EXPECT_EQ(model::CodeOfHookKey(c.vk, *data), c.expected) << c.what;
    EXPECT_EQ(platform::KeyDataOfNativeKeycode(c.evdev + platform::kNativeKeycodeOffset), data)
        << c.what << " through X11 or Wayland";
  }
}

TEST(EvdevKeyTest, CodesWithoutAKeyGiveNothing) {
  // Mute and volume (the keyboard sends those as consumer usages), a code
  // beyond the table, and native codes below the offset.
  for (uint32_t evdev : {113u, 114u, 115u, 0u, 84u, 500u})
    EXPECT_FALSE(platform::KeyDataOfEvdev(evdev).has_value()) << evdev;
  EXPECT_FALSE(platform::KeyDataOfNativeKeycode(7).has_value());
}

}  // namespace
