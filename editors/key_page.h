// The single-key page of the key assignment dialog: the key captured from
// the user's keyboard (keyboard mode) or a mouse function (mouse mode), the
// two mode buttons, the mouse list, the hint and the on-screen keyboard
// button.
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <functional>

#include "editors/composite_page.h"
#include "model/key_codes.h"

namespace editors {

// The mouse functions in list order: left, right, middle, wheel up, down.
inline constexpr std::array<model::KeyCode, 5> kMouseFunctions = {0x171, 0x172, 0x173, 0x161,
                                                                  0x162};

class KeyPage : public CompositePage {
  Q_OBJECT

 public:
  // `startOnScreenKeyboard` starts a desktop on-screen keyboard; false when
  // there is none.
  KeyPage(skin::CBaseDialog* dialog, std::string skinFile,
          std::function<bool()> startOnScreenKeyboard);

  void SetTexts(int languageIndex) override;
  // What the page shows when it opens with a key's single-key assignment:
  // a mouse function selects mouse mode, anything else keyboard mode.
  void ShowKey(model::KeyCode code);
  // Clear: keyboard mode and no key.
  void Clear();
  // A key from the capture: taken in keyboard mode only. True when taken.
  bool Capture(model::KeyCode code);
  bool mouseMode() const { return mouseMode_; }
  // The key the page assigns: the captured key, or the mouse function.
  model::KeyCode Chosen() const;

 signals:
  // The user chose something (a key, a mode, a mouse function).
  void changed();

 private:
  void SetMouseMode(bool mouse);

  QLineEdit* input_;
  skin::CPngButton* keyboardButton_;
  skin::CPngButton* mouseButton_;
  QComboBox* mouseList_;
  skin::ColorStatic* keyboardLabel_;
  skin::ColorStatic* mouseLabel_;
  skin::ColorStatic* hint_;
  skin::CPngButton* onScreenKeyboard_;
  model::KeyCode captured_ = 0;
  bool mouseMode_ = false;
};

}  // namespace editors
