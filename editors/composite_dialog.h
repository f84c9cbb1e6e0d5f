// The key assignment dialog: assigns a key of the keyboard's active profile
// another key or a mouse function, a multimedia function or a keyboard
// function, from the pages of its skin "Composite.ini". It changes only the
// working store; writing to the keyboard is the main window's Apply, which
// the dialog's Apply enables. While the single-key page is shown, the keys
// typed into the dialog are captured (and kept from the desktop); nothing
// outside the dialog is captured.
#pragma once

#include <QPixmap>
#include <QRect>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "editors/choice_page.h"
#include "editors/key_page.h"
#include "editors/macro_page.h"
#include "model/config_store.h"
#include "skin/base_dialog.h"
#include "skin/window_services.h"

namespace editors {

inline constexpr int kCompositeTemplate = 134;
// The main window's macro command opens the dialog for G9 with only the
// macro page.
inline constexpr int kMacroOnlyButton = 1143;

// What the dialog needs of the main window.
struct CompositeHost {
  model::ConfigStore* store = nullptr;
  // The keyboard's active profile, and the G-key bank shown.
  std::function<int()> activeSlot;
  std::function<int()> gKeyBank;
  // After Apply: the key buttons show the new assignments and the main
  // window's Apply is enabled; `macrosChanged` when the macro list changed.
  std::function<void(bool macrosChanged)> applied;
  // Where key buttons are redrawn when keys lose a deleted macro.
  platform::WindowInterface* window = nullptr;
  // Messages and questions.
  skin::WindowServices services;
  // The bytes the keyboard holds for macros; 0 when not known.
  std::function<uint32_t()> macroCapacity;
  // Starts a desktop on-screen keyboard; false when there is none.
  std::function<bool()> startOnScreenKeyboard;
};

class CompositeDialog : public skin::CBaseDialog {
  Q_OBJECT

 public:
  // Dialog pages by the function type they assign.
  static constexpr int kPageCleared = 0;
  static constexpr int kPageKey = 2;
  static constexpr int kPageMacro = 4;
  static constexpr int kPageMedia = 7;
  static constexpr int kPageFunction = 8;

  CompositeDialog(const std::string& programFolder, CompositeHost host, QWidget* parent = nullptr);
  ~CompositeDialog() override;

  // Opens for a key or G button of the main window (`buttonOnScreen`: where
  // it is, for the placement beside it); false, and nothing opens, for any
  // other id.
  bool OpenForButton(int buttonId, const QRect& buttonOnScreen);
  // Apply: the chosen assignment into the store.
  void ApplyChanges();

  int page() const { return page_; }
  int keySlot() const { return keySlot_; }
  bool modified() const { return modified_; }
  skin::CPngButton* Control(int id) const;
  KeyPage& keyPage() { return *keyPage_; }
  ChoicePage& mediaPage() { return *mediaPage_; }
  ChoicePage& functionPage() { return *functionPage_; }
  MacroPage& macroPage() { return *macroPage_; }

 protected:
  void OnInitDialog() override;
  void OnWindowMessage(const platform::WindowMessage& message) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override;
  void hideEvent(QHideEvent* event) override;

 private:
  void ShowPage(int page, bool byUser);
  void SetModified(bool modified);
  void SetTexts(int languageIndex);
  void SetCapture(bool on);
  void PlaceBeside(const QRect& button);
  void Finish(bool apply);

  std::string programFolder_;
  CompositeHost host_;
  int buttonId_ = 0;
  int keySlot_ = 0;
  bool macroOnly_ = false;
  int page_ = kPageCleared;
  int shownPage_ = -1;
  uint32_t initialValue_ = 0;
  bool modified_ = false;
  bool capturing_ = false;
  int languageIndex_ = 0;
  // Picture sets by page (normal, over, down, disabled), and macro2's.
  std::map<int, std::array<QPixmap, 4>> pictures_;
  std::array<QPixmap, 4> macroOnlyPictures_;
  std::map<int, skin::CPngButton*> controls_;
  skin::ColorStatic* heading_ = nullptr;
  KeyPage* keyPage_ = nullptr;
  ChoicePage* mediaPage_ = nullptr;
  ChoicePage* functionPage_ = nullptr;
  MacroPage* macroPage_ = nullptr;
};

}  // namespace editors
