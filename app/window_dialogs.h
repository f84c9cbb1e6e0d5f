// The main window's dialogs, each made on first use: the key assignment
// dialog, the profile manager, the firmware update dialog and the About box.
// They get the window's services and the session; they keep no device logic.
#pragma once

#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "app/about_box.h"
#include "app/keyboard_session.h"
#include "editors/composite_dialog.h"
#include "profiles/dialogs/profile_dialog.h"
#include "profiles/dialogs/update_dialog.h"
#include "skin/window_services.h"

class QWidget;

namespace app {

class WindowDialogs {
 public:
  struct Context {
    std::string programFolder;
    QWidget* parent = nullptr;
    KeyboardSession* session = nullptr;
    skin::WindowServices services;
    // The key buttons show the active profile's assignments again.
    std::function<void()> showAssignments;
    // After the profile manager switched and read the keyboard.
    std::function<void()> profileApplied;
  };
  explicit WindowDialogs(Context context);
  ~WindowDialogs();

  void OpenKeyDialog(int buttonId, const QRect& buttonOnScreen);
  void OpenProfileDialog();
  void OpenUpdateDialog();
  void ShowAbout(const QString& link, int languageIndex);
  // The keyboard went away: what was open for it closes without applying.
  void KeyboardGone();
  // Hides them all (the program closes).
  void HideAll();
  void SetLanguage(int languageIndex);

  bool IsKeyAssignmentOpen() const { return keyDialog_ && keyDialog_->isVisible(); }
  bool ProfileManagerHasUnappliedChanges() const {
    return profileDialog_ && profileDialog_->hasUnappliedChanges();
  }
  void ProfileManagerShowSlot(int slot) {
    if (profileDialog_) profileDialog_->ShowSlot(slot);
  }

  editors::CompositeDialog* keyDialog() const { return keyDialog_.get(); }
  profiles::CQuorvane_DlgProfile* profileDialog() const { return profileDialog_.get(); }
  profiles::CQuorvane_DlgUpdate* updateDialog() const { return updateDialog_.get(); }
  CAboutBox* aboutBox() const { return about_.get(); }

 private:
  Context context_;
  std::unique_ptr<CAboutBox> about_;
  std::unique_ptr<editors::CompositeDialog> keyDialog_;
  std::unique_ptr<profiles::CQuorvane_DlgProfile> profileDialog_;
  std::unique_ptr<profiles::CQuorvane_DlgUpdate> updateDialog_;
};

}  // namespace app
