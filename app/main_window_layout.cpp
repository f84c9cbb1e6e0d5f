#include "app/main_window_layout.h"

#include <cstdio>

#include "model/button_table.h"
#include "model/key_codes.h"
#include "skin/control_style.h"
#include "skin/skin_layout.h"
#include "skin/skin_placement.h"
#include "skin/window_message.h"

namespace app {
namespace {

// The bars' buttons: control id and layout key.
struct BarButton {
  int id;
  const char* key;
};
constexpr BarButton kBarButtons[] = {
    {kOkButton, "CONTROL_OK"},
    {kCancelButton, "CONTROL_CANCEL"},
    {kProfileManagerButton, "FUNC_PROFILES"},
    {kApplyButton, "CONTROL2_APPLY"},
    {kMacroButton, "FUNC_MACRO"},
    {kLinkButton, "VELMAR_LINK"},
    {kHelpButton, "CONTROL_HELP"},
    {kMinimiseButton, "CONTROL_MINIMIZE"},
    {kCloseButton, "CONTROL_CLOSE"},
    {kDefaultButton, "FUNC_DEFAULT"},
    {kMenuButton, "CONTROL_MENU"},
    {kSwitchButton, "FUNC_SWITCH"},
    {kFlipIndicator, "FUNC_FLIP0"},
    {kFlipButtonLeft, "FUNC_FLIP1"},
    {kFlipButtonRight, "FUNC_FLIP2"},
};

// Lock indicators: laid out with the keyboard, never changed afterwards.
constexpr BarButton kLockButtons[] = {
    {1125, "LOCK_CAPS"}, {1126, "LOCK_NUM"}, {1127, "LOCK_SCROLL"}, {kBankButton, "LOCK_AB"}};

}  // namespace

std::map<int, skin::CPngButton*> LayOutMainWindow(skin::CBaseDialog* window,
                                                  const std::string& skinFile,
                                                  const MainPictures& pictures) {
  std::map<int, skin::CPngButton*> buttons;
  // Key buttons show the "disabled" picture when selected (they have an
  // assignment) and the normal one when disabled (the D keys with Flip 0);
  // the bars' buttons the other way round.
  auto place = [&](int id, const std::string& layoutKey, bool keyPictures) {
    auto* button = new skin::CPngButton(window);
    const QPixmap* selected = keyPictures ? pictures.disabled : pictures.normal;
    const QPixmap* disabled = keyPictures ? pictures.normal : pictures.disabled;
    skin::PlaceImageButton(button, skinFile, skin::kButtonSection, layoutKey, pictures.normal,
                           pictures.over, pictures.down, disabled, selected);
    skin::SetControlId(button, id);
    // Image buttons are clicked, never tabbed to: no focus look on them.
    button->setFocusPolicy(Qt::NoFocus);
    buttons[id] = button;
    return button;
  };
  auto key = [&](int id, const std::string& layoutKey) { return place(id, layoutKey, true); };
  for (const model::KeyButton& row : model::KeyButtons())
    key(row.controlId, skin::KeyButtonSkinKey(model::SlotOfCode(row.code)));
  for (int g = 1; g <= 9; ++g) {
    skin::CPngButton* button =
        key(model::kGKeyButtonIds[static_cast<std::size_t>(g - 1)], skin::GKeySkinKey(g));
    button->SetCaptionStyle(skin::ButtonCaption());
  }
  key(model::kFnButtonId, "KEY_FN");
  for (int d = 1; d <= 6; ++d)
    key(model::kFirstDKeyButtonId + d - 1, skin::NumberedName("KEY_D%d", d));
  for (const BarButton& lock : kLockButtons) key(lock.id, lock.key);
  for (int s = 0; s < 3; ++s) {
    skin::CPngButton* button =
        key(kFirstProfileButton + s, skin::NumberedName("FUNC_PROFILE%d", s + 1));
    button->SetCaptionStyle(skin::ButtonCaption());
  }
  for (const BarButton& entry : kBarButtons) place(entry.id, entry.key, false);
  for (int id : {kMacroButton, kDefaultButton, kOkButton, kCancelButton, kApplyButton})
    buttons[id]->SetCaptionStyle(skin::ButtonCaption());
  buttons[kSwitchButton]->hide();
  return buttons;
}

}  // namespace app
