// The controls of the main window that this program lays out from the main
// skin file, as tables: the on-screen keyboard (105 keys, nine G keys, Fn,
// the D keys, the lock indicators and the Flip buttons) and the bars around
// it (profile buttons, OK, Cancel, Apply, the window's own buttons).
#pragma once

#include <QPixmap>
#include <cstdint>
#include <map>
#include <string>

#include "skin/base_dialog.h"
#include "skin/png_button.h"

namespace app {

// Control ids of the main window.
inline constexpr int kOkButton = 1;
inline constexpr int kCancelButton = 2;
inline constexpr int kProfileManagerButton = 1005;
inline constexpr int kApplyButton = 1006;
inline constexpr int kMacroButton = 1007;
inline constexpr int kLinkButton = 1121;
inline constexpr int kHelpButton = 1122;
inline constexpr int kMinimiseButton = 1123;
inline constexpr int kCloseButton = 1124;
inline constexpr int kBankButton = 1128;
inline constexpr int kFlipIndicator = 1129;
inline constexpr int kFlipButtonLeft = 1130;
inline constexpr int kFlipButtonRight = 1131;
inline constexpr int kFirstProfileButton = 1135;
inline constexpr int kDefaultButton = 1138;
inline constexpr int kMenuButton = 1139;
// Hidden: the profile menu at the cursor.
inline constexpr int kProfileMenuControl = 1009;
inline constexpr int kSwitchButton = 1144;

// The four-character codes of the main window's own messages.
inline constexpr uint32_t kCodeInit = 0x494E4954;      // "INIT"
inline constexpr uint32_t kCodeKill = 0x4C4C494B;      // "KILL"
inline constexpr uint32_t kCodeLanguage = 0x4C414E47;  // "LANG"

// The main window's four shared pictures, by their role. The buttons keep
// the pointers: the pictures must outlive them.
struct MainPictures {
  const QPixmap* normal = nullptr;
  const QPixmap* over = nullptr;
  const QPixmap* down = nullptr;
  const QPixmap* disabled = nullptr;
};

// Every button of the keyboard and the bars, created and placed on
// `window`, by control id. The program and the skin preview both lay the
// window out with it.
std::map<int, skin::CPngButton*> LayOutMainWindow(skin::CBaseDialog* window,
                                                  const std::string& skinFile,
                                                  const MainPictures& pictures);

}  // namespace app
