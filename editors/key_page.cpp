/*
 * Lets the user pick the single key that gets assigned. It is either a key taken from the capture
 * and shown by name in a read-only field, or one of five mouse functions chosen from a list.
 * mouseMode_ decides whether Chosen reports captured_ or the list entry. SetMouseMode keeps both
 * mode buttons, the field and the list in step with that flag. User actions emit changed, while
 * ShowKey and Clear set the page up without emitting it.
 */
#include "editors/key_page.h"

#include <algorithm>

#include "model/key_name.h"
#include "settings/language_table.h"
#include "skin/base_dialog.h"

namespace editors {

KeyPage::KeyPage(skin::CBaseDialog* dialog, std::string skinFile,
                 std::function<bool()> startOnScreenKeyboard)
    : CompositePage(dialog, std::move(skinFile)) {
  input_ = Add("FUNC_KEY_INPUT", new QLineEdit(dialog_));
  input_->setReadOnly(true);
  input_->setAlignment(Qt::AlignCenter);
  input_->setFocusPolicy(Qt::NoFocus);
  QFont big = input_->font();
  big.setPixelSize(22);
  input_->setFont(big);
  keyboardButton_ = AddImageButton("FUNC_KEY_RADIO_KB", true);
  mouseButton_ = AddImageButton("FUNC_KEY_RADIO_MOU", true);
  keyboardLabel_ = AddLabel("FUNC_KEY_RADIO_KB_STATIC");
  mouseLabel_ = AddLabel("FUNC_KEY_RADIO_MOU_STATIC");
  mouseList_ = Add("FUNC_KEY_MOUSE_LIST", new QComboBox(dialog_));
  mouseList_->setFocusPolicy(Qt::NoFocus);
  hint_ = AddLabel("TISHI_SINGLE_STATIC");
  onScreenKeyboard_ = AddImageButton("CONTROL_OSK");
  connect(keyboardButton_, &QAbstractButton::clicked, this, [this] {
    SetMouseMode(false);
    emit changed();
  });
  connect(mouseButton_, &QAbstractButton::clicked, this, [this] {
    SetMouseMode(true);
    emit changed();
  });
  connect(mouseList_, &QComboBox::activated, this, [this] { emit changed(); });
  connect(onScreenKeyboard_, &QAbstractButton::clicked, this,
          [start = std::move(startOnScreenKeyboard)] {
            if (start) start();
          });
  SetMouseMode(false);
}

void KeyPage::SetTexts(int languageIndex) {
  keyboardLabel_->setText(Text("IDS_MACRO_KB_KEY", languageIndex));
  mouseLabel_->setText(Text("IDS_MACRO_MOU_KEY", languageIndex));
  hint_->setText(Text("SINGLE_STATIC", languageIndex));
  onScreenKeyboard_->SetTooltip(Text("COMPOSITE_PROMPT_OSK", languageIndex), true);
  // The list is refilled in the new language, and the selection is kept by its position, since the
  // item order matches kMouseFunctions.
  const int entry = mouseList_->currentIndex();
  mouseList_->clear();
  for (const char* key :
       {"IDS_KEYBOARD_MOU_LEFT", "IDS_KEYBOARD_MOU_RIGHT", "IDS_KEYBOARD_MOU_MIDDLE",
        "IDS_KEYBOARD_ROLL_UP", "IDS_KEYBOARD_ROLL_DOWN"})
    mouseList_->addItem(Text(key, languageIndex));
  // Before the first fill currentIndex is -1, and max turns that into the first entry.
  mouseList_->setCurrentIndex(std::max(entry, 0));
}

void KeyPage::ShowKey(model::KeyCode code) {
  const auto mouse = std::find(kMouseFunctions.begin(), kMouseFunctions.end(), code);
  // Code 0 is not looked up and lands in keyboard mode with an empty field. A mouse code selects
  // the list row at its place in kMouseFunctions: 0x173 is third, so it selects row 2.
  if (code != 0 && mouse != kMouseFunctions.end()) {
    mouseList_->setCurrentIndex(static_cast<int>(mouse - kMouseFunctions.begin()));
    captured_ = 0;
    input_->clear();
    SetMouseMode(true);
    return;
  }
  SetMouseMode(false);
  captured_ = code;
  input_->setText(code == 0 ? QString() : QString::fromStdString(model::KeyName(code)));
}

void KeyPage::Clear() {
  SetMouseMode(false);
  captured_ = 0;
  input_->clear();
}

bool KeyPage::Capture(model::KeyCode code) {
  // Keys that arrive in mouse mode, and code 0, are refused and leave the page unchanged.
  if (mouseMode_ || code == 0) return false;
  captured_ = code;
  input_->setText(QString::fromStdString(model::KeyName(code)));
  emit changed();
  return true;
}

model::KeyCode KeyPage::Chosen() const {
  if (!mouseMode_) return captured_;
  // A currentIndex of -1, meaning nothing is selected, is clamped to the first mouse function.
  const int entry = std::clamp(mouseList_->currentIndex(), 0, 4);
  return kMouseFunctions[static_cast<std::size_t>(entry)];
}

void KeyPage::SetMouseMode(bool mouse) {
  mouseMode_ = mouse;
  keyboardButton_->SetSelected(!mouse, true);
  mouseButton_->SetSelected(mouse, true);
  input_->setEnabled(!mouse);
  mouseList_->setEnabled(mouse);
}

}  // namespace editors
