// CQuorvaneDlg: the tray program's one main window. It builds itself from its
// skin when first shown, shows what the keyboard session reads (the key
// buttons through its keyboard view, the lighting panel, the profile
// buttons), handles the private window messages and forwards the user's
// commands (a table, WindowCommands) to the session and the dialogs. The
// session owns the core and runs every device job; this class's
// WindowInterface side is the window's half of the session's bridge and runs
// on the window's thread only.
#pragma once

#include <QLabel>
#include <QTimer>
#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/keyboard_session.h"
#include "app/keyboard_view.h"
#include "app/main_window_layout.h"
#include "app/tray_icon.h"
#include "app/window_commands.h"
#include "app/window_dialogs.h"
#include "lighting/panel/lighting_panel.h"
#include "skin/base_dialog.h"
#include "skin/picture_prefetch.h"
#include "skin/window_services.h"

namespace app {

inline constexpr int kMainTemplate = 102;
inline constexpr uint16_t kLowestFirmware = 0x0108;

class CQuorvaneDlg : public skin::CBaseDialog, public platform::WindowInterface {
  Q_OBJECT

 public:
  struct Options {
    std::string programFolder;
    // Started with /Start: into the tray, no window and no firmware check.
    bool startInTray = false;
    // Called once Close has run (the program then ends).
    std::function<void()> closed;
  };
  explicit CQuorvaneDlg(Options options);
  ~CQuorvaneDlg() override;

  // A request of a later start (OPEN, KILL) or of quorvanectl (RELOAD).
  void HandleRequest(int request);
  // Commands of the window: the buttons, the tray menu, the menus.
  void OnCommand(int command) { commands_.Run(command); }
  // Close: the program ends.
  void Close();
  // Shows the window on the keyboard (the tray's Open, a second start).
  void Open();
  // Imports a profile file into the keyboard (the menu's Restore).
  void Restore(const std::string& path);
  // Writes the newest automatic backup back (the menu's Undo).
  void Undo();

  KeyboardSession& session() { return *session_; }
  bool ready() const { return session_->bridge().IsReady(); }
  bool busy() const { return session_->Busy(); }
  bool closing() const { return closing_; }
  profiles::ProfileTransfer& transfer() { return session_->transfer(); }
  model::ConfigStore& store() { return session_->store(); }
  CTrayIcon* tray() { return tray_.get(); }
  KeyboardView& keyboardView() { return keyboardView_; }
  lighting::panel::LightingPanel& lightingPanel() { return *panel_; }
  WindowDialogs& dialogs() { return *dialogs_; }
  // A control of the window, by id; null when there is none.
  skin::CPngButton* Control(int id) const { return keyboardView_.Control(id); }
  // The shown profile (0..2), which the profile buttons change.
  int shownSlot() const { return shownSlot_; }
  void ShowPressedProfile(int slot);
  int languageIndex() const { return languageIndex_; }
  const QString& linkAddress() const { return linkAddress_; }
  const std::string& programFolder() const { return options_.programFolder; }
  // Messages, questions, device work and help for the dialogs.
  skin::WindowServices Services();

  editors::CompositeDialog* keyDialog() const { return dialogs_->keyDialog(); }
  profiles::CQuorvane_DlgProfile* profileDialog() const { return dialogs_->profileDialog(); }
  profiles::CQuorvane_DlgUpdate* updateDialog() const { return dialogs_->updateDialog(); }
  CAboutBox* aboutBox() const { return dialogs_->aboutBox(); }

  // platform::WindowInterface: the window's half of the bridge.
  platform::MessageAnswer ShowMessage(std::string_view text, platform::MessageButtons buttons,
                                      bool topmost) override;
  // The Apply button; the pending state itself is the session's.
  void SetApplyPending(bool pending) override;
  bool IsApplyPending() const override { return session_->ApplyPending(); }
  void RunApplyCommand() override { session_->Apply(); }
  void RefreshKeyButton(int area, int entry) override;
  void ShowAssignments(int area) override;
  void SendWindowMessage(const platform::WindowMessage& message) override;
  void PostWindowMessage(const platform::WindowMessage& message) override;
  bool IsReady() const override { return ready(); }
  void HideWindow() override { hide(); }
  void SetTrayIcon(int mode, int icon) override;
  bool IsKeyAssignmentOpen() const override { return dialogs_->IsKeyAssignmentOpen(); }
  bool ProfileManagerHasUnappliedChanges() const override {
    return dialogs_->ProfileManagerHasUnappliedChanges();
  }
  void ProfileManagerShowSlot(int slot) override { dialogs_->ProfileManagerShowSlot(slot); }
  void SetProfileButton(std::string_view caption, std::string_view tooltip) override;
  void ShowGKeyBank(int bank) override { keyboardView_.ShowGKeyBank(bank); }
  void StartTimer(int id, int periodMilliseconds) override;
  void SetTrayActivity(bool active) override;

 signals:
  // In the tray and ready (MsgInit handled).
  void Ready();
  // Shown on the keyboard (MsgOpen handled).
  void Opened();

 protected:
  void OnInitDialog() override;
  void OnWindowMessage(const platform::WindowMessage& message) override;
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  QImage DecodePicture(const std::string& path) override;

 private:
  // The window's pictures and controls, made when it is first shown.
  void EnsureWindowBuilt();
  // One of the window's pictures while it is built; ends the program when
  // it cannot be loaded.
  QPixmap Picture(const std::string& path);
  // Every picture the window needs, checked now (a missing one ends the
  // program) and decoded when the window is first shown.
  void CheckPictures();
  void MakePanel();
  void ReadKeyboardAgain();
  void SetTexts(int languageIndex);
  void CheckFirmware();
  void ShowBusy(bool busy);
  void ShowActiveAssignments();

  Options options_;
  std::string skinFile_;
  KeyboardView keyboardView_;
  std::unique_ptr<KeyboardSession> session_;
  std::unique_ptr<lighting::panel::LightingPanel> panel_;
  std::unique_ptr<WindowDialogs> dialogs_;
  WindowCommands commands_{*this};
  std::unique_ptr<CTrayIcon> tray_;
  // normal, over, down, disabled
  std::array<QPixmap, 4> pictures_;
  std::map<int, skin::CPngButton*> buttons_;
  // The profile manager button's caption and tooltip, from the profile menu.
  QString profileCaption_;
  QString profileTooltip_;
  QString linkAddress_;
  QLabel* busyIndicator_ = nullptr;
  QTimer* busyTimer_ = nullptr;
  std::vector<QPixmap> busyFrames_;
  int busyFrame_ = 0;
  int languageIndex_ = 0;
  int shownSlot_ = 0;
  int normalIcon_ = kIconNoKeyboard;
  bool closing_ = false;
  bool built_ = false;
  std::vector<std::string> windowPictures_;
  skin::PicturePrefetch prefetch_;
  // Pictures decoded while the window is built, by path.
  std::map<std::string, QImage> buildImages_;
};

}  // namespace app
