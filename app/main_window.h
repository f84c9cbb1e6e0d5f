// CQuorvaneDlg: the tray program's one main window. It starts the device
// link, keeps the store, the profile transfer and the tray icon, handles the
// private window messages and the commands, and shows the keyboard's key
// assignments on its image buttons. Device work runs on the device worker;
// the core reaches the window through the window bridge, so this class's
// WindowInterface side runs on the window's thread only.
#pragma once

#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/about_box.h"
#include "app/device_worker.h"
#include "app/main_window_layout.h"
#include "app/tray_icon.h"
#include "app/window_bridge.h"
#include "device/device_link.h"
#include "device/keyboard_lock.h"
#include "device/status_channels.h"
#include "editors/composite_dialog.h"
#include "lighting/custom_colours.h"
#include "lighting/key_view.h"
#include "lighting/lighting_control.h"
#include "lighting/panel/lighting_panel.h"
#include "lighting/user_lighting_file.h"
#include "model/config_store.h"
#include "model/key_map.h"
#include "profiles/dialogs/profile_dialog.h"
#include "profiles/dialogs/update_dialog.h"
#include "profiles/profile_transfer.h"
#include "settings/app_settings.h"
#include "skin/base_dialog.h"
#include "skin/picture_prefetch.h"

namespace app {

inline constexpr int kMainTemplate = 102;
inline constexpr uint32_t kCodeInit = 0x494E4954;      // "INIT"
inline constexpr uint32_t kCodeKill = 0x4C4C494B;      // "KILL"
inline constexpr uint32_t kCodeLanguage = 0x4C414E47;  // "LANG"
inline constexpr uint16_t kLowestFirmware = 0x0108;

// Message boxes and questions go through this seam: tests answer them, the
// program shows them. Given the text, the caption and the buttons; returns
// the button pressed.
using MessageSeam = std::function<QMessageBox::StandardButton(
    const QString& text, const QString& caption, QMessageBox::StandardButtons buttons)>;
void SetMessageSeam(MessageSeam seam);

class CQuorvaneDlg : public skin::CBaseDialog,
                     public platform::WindowInterface,
                     public lighting::KeyView {
  Q_OBJECT

 public:
  struct Options {
    std::string programFolder;
    // Started with /Start: into the tray, no window and no firmware check.
    bool startInTray = false;
    // Called once Close has run (the program then ends).
    std::function<void()> closed;
    // Where to save a picture of the window once it has opened on the
    // keyboard and read it; the program then ends.
    std::string screenshot;
  };
  explicit CQuorvaneDlg(Options options);
  ~CQuorvaneDlg() override;

  // A request of a later start (OPEN, KILL) or of quorvanectl (RELOAD).
  void HandleRequest(int request);

  bool ready() const { return bridge_.IsReady(); }
  profiles::ProfileTransfer& transfer() { return *transfer_; }
  model::ConfigStore& store() { return store_; }
  CTrayIcon* tray() { return tray_.get(); }
  // A control of the window, by id; null when there is none.
  skin::CPngButton* Control(int id) const;
  // The shown profile (0..2), which the profile buttons change.
  int shownSlot() const { return shownSlot_; }
  bool busy() const { return worker_.Busy(); }

  // Commands of the window: the buttons, the tray menu, the menus.
  void OnCommand(int command);
  // Imports a profile file into the store, the working file and all three
  // profiles of the keyboard, on the device worker (the menu's Restore).
  void Restore(const std::string& path);
  // The menu's Restore and Backup: a file chooser, then the import or the
  // export.
  void ImportProfile();
  void ExportProfile();
  profiles::CQuorvane_DlgUpdate* updateDialog() const { return updateDialog_.get(); }
  // Close: the program ends.
  void Close();

  // platform::WindowInterface, on the window's thread.
  platform::MessageAnswer ShowMessage(std::string_view text, platform::MessageButtons buttons,
                                      bool topmost) override;
  void SetApplyPending(bool pending) override;
  bool IsApplyPending() const override { return applyPending_; }
  void RunApplyCommand() override;
  void RefreshKeyButton(int area, int entry) override;
  void ShowAssignments(int area) override;
  void SendWindowMessage(const platform::WindowMessage& message) override;
  void PostWindowMessage(const platform::WindowMessage& message) override;
  bool IsReady() const override { return bridge_.IsReady(); }
  void HideWindow() override { hide(); }
  void SetTrayIcon(int mode, int icon) override;
  bool IsKeyAssignmentOpen() const override { return keyDialog_ && keyDialog_->isVisible(); }
  bool ProfileManagerHasUnappliedChanges() const override {
    return profileDialog_ && profileDialog_->hasUnappliedChanges();
  }
  void ProfileManagerShowSlot(int slot) override {
    if (profileDialog_) profileDialog_->ShowSlot(slot);
  }
  void SetProfileButton(std::string_view caption, std::string_view tooltip) override;
  void ShowGKeyBank(int bank) override;
  void StartTimer(int id, int periodMilliseconds) override;
  void SetTrayActivity(bool active) override;

  // lighting::KeyView: key colours shown as frames on the key buttons.
  void ShowFrame(int controlId, lighting::Colour colour) override;
  void ClearFrame(int controlId) override;
  void ShowFrames(std::span<const lighting::KeyView::FrameChange> changes) override;
  void PreviewAnimating(bool on) override;

  lighting::panel::LightingPanel& lightingPanel() { return *panel_; }

  // The key assignment dialog; created on first use.
  editors::CompositeDialog* keyDialog() const { return keyDialog_.get(); }
  // The profile manager; created on first use.
  profiles::CQuorvane_DlgProfile* profileDialog() const { return profileDialog_.get(); }

  // The About box; created on first use.
  CAboutBox* aboutBox() const { return about_.get(); }

 protected:
  void OnInitDialog() override;
  void OnWindowMessage(const platform::WindowMessage& message) override;
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  QImage DecodePicture(const std::string& path) override;

 private:
  void StartDeviceLink();
  // The window's pictures and controls, made when it is first shown.
  void EnsureWindowBuilt();
  // One of the window's pictures while it is built; ends the program when
  // it cannot be loaded.
  QPixmap Picture(const std::string& path);
  void ReadKeyboardAgain();
  void SetTexts(int languageIndex);
  void Open();
  void CheckFirmware();
  void SaveScreenshotWhenRead();
  void Apply();
  int ApplyNow();
  void ProfileButton(int slot);
  void StartLighting();
  void RestoreDefaults();
  void OpenKeyDialog(int buttonId);
  void OpenProfileDialog();
  void OpenUpdateDialog();
  // After a firmware update: offers the backup when the keyboard came back
  // with another configuration.
  void OfferHandOffBackup();
  void ShowPressedProfile(int slot);
  void ApplyFlip();
  // The hover hint of a Flip button: the arrow of where Flip turns next.
  void ShowFlipArrow(int button);
  void ShowAbout();
  void ShowBusy(bool busy);

  Options options_;
  std::string skinFile_;
  settings::ApplicationSettings appSettings_;
  device::DeviceServiceApi api_{};
  std::unique_ptr<device::KeyboardLock> keyboardLock_;
  std::unique_ptr<device::DeviceLink> link_;
  model::ConfigStore store_;
  model::DefaultMatrix defaultMatrix_;
  WindowBridge bridge_;
  std::unique_ptr<profiles::ProfileTransfer> transfer_;
  std::unique_ptr<device::StatusChannels> channels_;
  // The lighting core, touched on the device worker only, and its panel.
  lighting::LightingState lightingState_;
  std::unique_ptr<lighting::UserLightingFiles> userLightingFiles_;
  std::unique_ptr<lighting::CustomColours> colours_;
  std::unique_ptr<lighting::LightingControl> lightingControl_;
  std::unique_ptr<lighting::panel::LightingPanel> panel_;
  DeviceWorker worker_;
  std::unique_ptr<CTrayIcon> tray_;
  // normal, over, down, disabled
  std::array<QPixmap, 4> pictures_;
  std::array<QPixmap, 2> flipPictures_;
  QPixmap arrowSheet_;
  QLabel* hoverArrow_ = nullptr;
  std::map<int, skin::CPngButton*> buttons_;
  std::unique_ptr<CAboutBox> about_;
  std::unique_ptr<editors::CompositeDialog> keyDialog_;
  std::unique_ptr<profiles::CQuorvane_DlgProfile> profileDialog_;
  std::unique_ptr<profiles::CQuorvane_DlgUpdate> updateDialog_;
  // The profile manager button's caption and tooltip, from the profile menu.
  QString profileCaption_;
  QString profileTooltip_;
  QString linkAddress_;
  QLabel* busyIndicator_ = nullptr;
  QTimer* busyTimer_ = nullptr;
  std::vector<QPixmap> busyFrames_;
  int busyFrame_ = 0;
  int languageIndex_ = 0;
  bool applyPending_ = false;
  int shownSlot_ = 0;
  int normalIcon_ = kIconNoKeyboard;
  bool closing_ = false;
  std::atomic<bool> built_{false};
  // The live preview animates: the key buttons are hidden and the window
  // draws their frames itself, in one repaint per step.
  bool previewDrawing_ = false;
  // Every picture the window needs, checked at start.
  std::vector<std::string> windowPictures_;
  skin::PicturePrefetch prefetch_;
  // Pictures decoded while the window is built, by path.
  std::map<std::string, QImage> buildImages_;
  // quorvanectl changed the keyboard and it has not been read since.
  std::atomic<bool> changedElsewhere_{false};
};

}  // namespace app
