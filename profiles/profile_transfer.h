// Moving the whole configuration between the keyboard, the working profile
// file and the configuration store. Every read of the keyboard goes keyboard
// → working file → store; every write goes store → working file and store →
// apply snapshot → keyboard. Also the active-profile cache, profile
// switching, the profile menu and the handler of arrival and removal.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "device/config_bracket.h"
#include "device/device_link.h"
#include "model/config_store.h"
#include "model/key_map.h"
#include "model/keyboard_contents.h"
#include "platform/window_interface.h"

namespace profiles {

inline constexpr const char* kProfileFolderName = "M710LTX_204-Q";
inline constexpr const char* kWorkingFileFormat = "$Profile%d";
inline constexpr int kMenuDefaultCommand = 9000;
inline constexpr int kMenuFirstSlotCommand = 9001;

struct ProfileMenuItem {
  int command = 0;  // 0 for the separator
  std::string text;
};

struct ProfileMenu {
  std::vector<ProfileMenuItem> items;
  int checkedPosition = 0;
};

class ProfileTransfer {
 public:
  // `profileFolder`: where the working file and the user lighting files live;
  // `programFolder`: where the factory lighting file is.
  ProfileTransfer(device::DeviceLink& link, model::ConfigStore& store,
                  model::DefaultMatrix& defaultMatrix, platform::WindowInterface& window,
                  std::string profileFolder, std::string programFolder);

  // $XDG_DATA_HOME (default ~/.local/share) + "/M710LTX_204-Q".
  static std::string DefaultProfileFolder();

  const std::string& profileFolder() const { return profileFolder_; }
  // Creates the folder when missing and gives each slot that has no user
  // lighting file a copy of the factory file (a file already there is left
  // alone). False when the folder cannot be created.
  bool EnsureProfileFolder();
  // One working file serves all three slots: the number is always 0.
  std::string WorkingFilePath(int slot) const;

  // The keyboard's active profile (cached), -1 when unknown and unreadable.
  // Reads the keyboard when nothing is cached: never on the window's thread.
  int GetActiveSlot();
  // The cached active profile, -1 when unknown; never touches the keyboard.
  int CachedActiveSlot() const { return activeSlot_; }
  // Switches the keyboard's active profile. Negative slots do nothing; the
  // keyboard has no slot 3 and above, so those are refused with a message.
  // The read and the write of the settings block hold the keyboard.
  void SetActiveSlot(int slot);
  // The result of the last settings-block command of GetActiveSlot or
  // SetActiveSlot.
  int LastSettingsResult() const { return lastSettingsResult_; }
  void ForgetActiveSlot() { activeSlot_ = -1; }

  // Reads all three key maps and the macro area as a profile file's bytes,
  // holding the keyboard throughout. 1 on success; otherwise 0 with the
  // reason in `problem`. A read fails when any of its commands fails, when
  // the keyboard's default map or macro capacity is not known, and when the
  // macro area was left half-written by a write that was cut short.
  int ReadDeviceImage(std::vector<uint8_t>* bytes, std::string* problem);
  // ReadDeviceImage into a profile file, replaced whole or not at all. 0
  // with the reason in `problem` (may be null) when the keyboard cannot be
  // read or the file cannot be written.
  int ReadDeviceToFile(const std::string& path, std::string* problem = nullptr);
  // Keyboard → working file → store; always 1. When the keyboard cannot be
  // read the store shows every key at its default and is marked unread
  // (ConfigStore::Unread): nothing is written from it until a read
  // succeeds. LastReadProblem says why.
  int ReloadFromDevice(bool keepApplyState);
  const std::string& LastReadProblem() const { return lastReadProblem_; }
  // Store → snapshot → keyboard; the store's lock is held only while the
  // snapshot is taken, never across the write. Refused
  // (0, "KEYBOARD_READ_FAILED" shown) while the store is unread or the
  // keyboard's default map and macro capacity are unknown. After a write of
  // all three profiles has failed, a write of the active one writes all
  // three, so that applying again completes it.
  //
  // Before it writes, under the same hold of the keyboard, it reads the key
  // maps and the macro area and compares them with what the store was read
  // from (or last wrote). When another program changed them, the user's
  // edits are laid over what the keyboard holds now and that is written;
  // when an edit collides with the change nothing is written, 0 is returned
  // and LastCheck() says kCollision: the caller asks the user (never while
  // holding the keyboard) and then calls OverwriteWhatWasSeen and applies
  // again, or reads the keyboard again.
  int ApplyStoreToDevice(bool allSlots);
  enum class KeyboardCheck { kAsRead, kMerged, kCollision, kUnreadable };
  KeyboardCheck LastCheck() const { return lastCheck_; }
  // The user chose to write their edits over what the last check found.
  void OverwriteWhatWasSeen();
  // Reads the keyboard and lays the store's edits over what another program
  // wrote since the last read (the window shows the result); kCollision
  // when they collide, the store then untouched.
  KeyboardCheck CatchUp();
  // quorvanectl holds the keyboard from its read to its last write: nothing
  // can change in between, so it need not read again before writing.
  void SetCompareBeforeWrite(bool compare) { compareBeforeWrite_ = compare; }
  // The next write writes all three profiles: the macro list changed, and
  // with it the slots every profile's macro keys point at.
  void RequestAllProfiles() { allSlotsPending_ = true; }
  // Whether a write from the store may go to the keyboard now.
  bool CanWriteKeyboard() const;
  // The bracket of the last ApplyStoreToDevice that got as far as writing.
  const device::BracketResult& LastWrite() const { return lastWrite_; }
  // Saves the store to the working file when the store holds the keyboard's
  // configuration (it is not unread), making the file when it is missing; 0
  // with the reason in `error` (may be null) otherwise.
  int SaveWorkingFile(bool takeLock, std::string* error = nullptr);
  // Makes `slot` the keyboard's active profile, settling unapplied edits.
  int SelectProfile(int slot);
  int ShowActiveProfile();
  int BuildProfileMenu(bool create);
  ProfileMenu menu() const;

  // Arrival (non-zero) or removal (0) of the keyboard. Calls must come one
  // at a time, in the order the events happened.
  int PresenceHandler(int present);
  // Set when the program starts with "/Start" or without a keyboard: the
  // window then does not open by itself.
  void SetFirstPresence() { firstPresence_ = true; }
  // Whether the next arrival opens the window.
  bool OpensWindowOnArrival() const { return !firstPresence_; }
  // The last presence handled: whether the keyboard is there.
  bool KeyboardPresent() const { return lastPresence_; }

  uint32_t macroCapacity() const { return macroCapacity_; }
  model::DefaultMatrix& defaultMatrix() { return defaultMatrix_; }

 private:
  // The working file into the store, when it passes the import's check;
  // otherwise the keyboard is read again and the window says why.
  void EmptyAndLoadWorkingFile();
  // The key maps and the macro area, holding the keyboard.
  int ReadKeyboardContents(model::KeyboardContents* contents, std::string* problem);
  // Contents as a profile file's bytes.
  int DecodeContents(const model::KeyboardContents& contents, std::vector<uint8_t>* bytes,
                     std::string* problem) const;
  // Reads the keyboard and compares it with the baseline, merging the
  // store's edits over a change; `now` receives what it holds.
  KeyboardCheck CatchUpWithKeyboard(model::KeyboardContents* now);
  bool TakeSnapshot();
  // The profiles whose keys the store holds otherwise than the baseline.
  std::vector<int> EditedSlots() const;

  device::DeviceLink& link_;
  model::ConfigStore& store_;
  model::DefaultMatrix& defaultMatrix_;
  platform::WindowInterface& window_;
  std::string profileFolder_;
  std::string programFolder_;

  std::atomic<int> activeSlot_{-1};
  std::atomic<int> lastSettingsResult_{1};
  std::string lastReadProblem_;
  device::BracketResult lastWrite_;
  // A write of all three profiles failed: the next write completes it.
  std::atomic<bool> allSlotsPending_{false};
  std::atomic<uint32_t> macroCapacity_{0};
  // What the store mirrors of the keyboard (the device worker's alone):
  // set by a read and by a whole write, none while unknown.
  std::optional<model::KeyboardContents> baseline_;
  model::KeyboardContents lastContents_;
  // What the last check found on the keyboard.
  std::optional<model::KeyboardContents> seen_;
  KeyboardCheck lastCheck_ = KeyboardCheck::kAsRead;
  bool compareBeforeWrite_ = true;
  std::atomic<bool> lastPresence_{false};
  std::atomic<bool> firstPresence_{false};
  bool selectionGuard_ = false;
  mutable std::mutex menuMutex_;
  ProfileMenu menu_;
};

}  // namespace profiles
