// The keyboard session: builds and owns the core (device link, store,
// profile transfer, status channels, lighting), the device worker and the
// one window bridge, and runs every device job: the arrival read, Apply, a
// profile switch, Restore, Backup, Defaults, the firmware check and the
// hand-off to an updater, and the orderly close.
//
// The windows live on the window's thread. They ask the session for work and
// get completions on their own thread; what they show they read from
// snapshots taken under the store's lock for the moment of the copy. That
// lock is never held across keyboard I/O, a file write, a message box or a
// call into the window, and the window's thread never touches the keyboard
// (device/thread_rules.h checks it), so no keyboard, however slow or broken,
// can freeze the window.
#pragma once

#include <QObject>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/device_worker.h"
#include "app/window_bridge.h"
#include "device/device_link.h"
#include "device/keyboard_lock.h"
#include "device/status_channels.h"
#include "lighting/custom_colours.h"
#include "lighting/lighting_control.h"
#include "lighting/lighting_state.h"
#include "lighting/panel/lighting_panel.h"
#include "lighting/user_lighting_file.h"
#include "model/config_store.h"
#include "model/key_map.h"
#include "profiles/firmware_handoff.h"
#include "profiles/profile_transfer.h"
#include "settings/app_settings.h"

namespace app {

// How one key button shows its assignment: pressed in when it does something
// other than its default, and what it does.
struct KeyFace {
  int controlId = 0;
  bool pressed = false;
  std::string tooltip;
};

class KeyboardSession : public QObject {
  Q_OBJECT

 public:
  struct Options {
    std::string programFolder;
    // Started with /Start: the window does not open by itself.
    bool startInTray = false;
  };
  // `window` and `keys` are the window's side of the bridge, called on the
  // window's thread only. The thread that makes the session is the window's.
  KeyboardSession(Options options, platform::WindowInterface& window, lighting::KeyView& keys);
  ~KeyboardSession() override;

  // Loads the device service (a missing one ends the program silently) and
  // builds the core on an empty store.
  void Build();
  // Starts listening for the keyboard. `arriving` runs on the window's
  // thread when a keyboard arrives whose reading will open the window.
  void StartDeviceLink(std::function<void()> arriving);
  // The window has handled its first message: the core may reach it.
  void MarkReady() { bridge_.MarkReady(); }
  // Ends the device work in order: no new job starts, the one under way
  // finishes its sequence, the channels stop. The window is then left alone.
  void Close();
  bool closing() const { return closing_; }

  // Device work: `job` on the worker, then `done` on the window's thread.
  void Run(std::function<void()> job, std::function<void()> done = {});
  bool Busy() const { return worker_.Busy(); }

  // The jobs. Completions run on the window's thread.
  // Keyboard -> working file -> store, then the profile menu; then, after a
  // firmware update, the offer of the backup.
  void ReadKeyboard(std::function<void()> done);
  // Writes unapplied edits of the active profile (all profiles after a macro
  // list change).
  void Apply(std::function<void()> done = {});
  // Makes `slot` the keyboard's active profile, settling unapplied edits.
  void SelectProfile(int slot, std::function<void()> done);
  // The keys of the active profile back to their defaults (and the G keys
  // of `bank`), applied.
  void RestoreDefaultKeys(int bank, std::function<void()> lighting);
  // A profile file into the store, the working file and the keyboard.
  void Restore(const std::string& path, std::function<void()> done);
  // Writes the newest automatic backup back (profiles/backups.h), then
  // reads the keyboard again; `done` on the window's thread.
  void Undo(std::function<void()> done);
  // The configuration into a profile file; `done` gets the problem, empty
  // when it was written.
  void Backup(const std::string& path, std::function<void(const std::string& problem)> done);
  // The keyboard's firmware version, 0 when it cannot be read.
  void ReadFirmwareVersion(std::function<void(uint16_t version)> done);
  // For the update dialog, on the worker.
  bool BackUpTo(const std::string& path);
  profiles::HandOff HandOver();

  // Snapshots for the windows: never wait, never touch the keyboard.
  int ActiveSlot() const { return transfer_ ? transfer_->CachedActiveSlot() : -1; }
  int GKeyBank() const { return channels_ ? channels_->gKeyBank() : 0; }
  bool KeyboardPresent() const { return transfer_ && transfer_->KeyboardPresent(); }
  uint32_t MacroCapacity() const { return transfer_ ? transfer_->macroCapacity() : 0; }
  // How every key button of `area` shows, the G keys of the bank shown.
  std::vector<KeyFace> KeyFaces(int area) const;
  bool ApplyPending() const { return bridge_.IsApplyPending(); }
  void SetApplyPending(bool pending) { bridge_.SetApplyPending(pending); }
  // Another program changed the keyboard while edits are pending: what it
  // holds now is read and the edits are laid over it; when they collide
  // the user is asked.
  void CatchUp(std::function<void()> done);

  model::ConfigStore& store() { return store_; }
  profiles::ProfileTransfer& transfer() { return *transfer_; }
  settings::ApplicationSettings& appSettings() { return appSettings_; }
  WindowBridge& bridge() { return bridge_; }
  lighting::panel::LightingCore lightingCore() {
    return {&lightingState_, lightingControl_.get(), colours_.get()};
  }

 signals:
  // The worker's busy state, on the window's thread.
  void BusyChanged(bool busy);

 private:
  void OnPresence(int present);
  int ApplyNow();
  // Asks, on the window's thread, whether the user's edits overwrite
  // another program's change, and then writes (`applyAfter`), keeps the
  // edits pending, or reads the keyboard again.
  void AskAboutCollision(bool applyAfter);
  void OfferHandOffBackup();
  // On the worker, before a whole overwrite: backs up what the keyboard
  // holds. False, said to the user once the keyboard is free, when it
  // could not: the overwrite must not happen.
  bool BackUpFirst();
  // The import of Restore with its backup under the same hold of the
  // keyboard; false when the backup failed and nothing was written.
  bool RestoreWithBackup(const std::string& path);
  // Shows the failed backup's reason; never while holding the keyboard.
  void SayBackupFailed(const std::string& problem);

  Options options_;
  // The window's side, for questions asked on the window's thread.
  platform::WindowInterface& window_;
  settings::ApplicationSettings appSettings_;
  device::DeviceServiceApi api_{};
  std::unique_ptr<device::KeyboardLock> keyboardLock_;
  std::unique_ptr<device::DeviceLink> link_;
  model::ConfigStore store_;
  model::DefaultMatrix defaultMatrix_;
  WindowBridge bridge_;
  std::unique_ptr<profiles::ProfileTransfer> transfer_;
  std::unique_ptr<device::StatusChannels> channels_;
  // The lighting core, touched on the device worker only.
  lighting::LightingState lightingState_;
  std::unique_ptr<lighting::UserLightingFiles> userLightingFiles_;
  std::unique_ptr<lighting::CustomColours> colours_;
  std::unique_ptr<lighting::LightingControl> lightingControl_;
  DeviceWorker worker_;
  std::function<void()> arriving_;
  std::atomic<bool> closing_{false};
  bool closed_ = false;
  std::atomic<bool> collisionAsked_{false};
  // The question after a failed read is open (the window's thread's alone).
  bool readQuestionOpen_ = false;
};

}  // namespace app
