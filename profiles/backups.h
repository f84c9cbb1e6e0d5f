// The backups taken before every write that replaces a whole profile or the
// whole configuration, and Undo, which writes the newest back. A backup is a
// folder in "<profile folder>/Backups" named with its date: what the keyboard
// held (key maps and macros as a profile file, the three lighting records)
// and copies of the three user lighting files, which no profile file holds.
// The newest ten are kept.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "device/device_link.h"
#include "device/keyboard_commands.h"
#include "model/config_store.h"
#include "platform/window_interface.h"
#include "profiles/profile_transfer.h"

namespace profiles {

inline constexpr const char* kBackupFolderName = "Backups";
inline constexpr int kBackupsKept = 10;
// The files of one backup.
inline constexpr const char* kBackupProfileFile = "Profiles.fwc";
inline constexpr const char* kBackupLightingFile = "Lighting.bin";
inline constexpr std::size_t kLightingAreaSize =
    device::kLightingRecordSize * static_cast<std::size_t>(device::kProfileSlots);

// `format` for strftime with the local time of `now`.
std::string DatedName(const char* format, std::time_t now);

std::string BackupFolder(const std::string& profileFolder);
// The backups' folders, oldest first.
std::vector<std::string> ListBackups(const std::string& profileFolder);
// Empty when there is none.
std::string NewestBackup(const std::string& profileFolder);

struct BackupResult {
  bool ok = false;
  std::string path;     // the backup's folder
  std::string problem;  // why it could not be taken
};

// Reads the keyboard's key maps, macros and lighting area and copies the
// user lighting files into a new backup, then removes all but the newest
// ten. Holds the keyboard for the read (the lock is recursive, so a caller
// holding it keeps the read and its own write together). Shows nothing:
// the caller says a failure, once it no longer holds the keyboard. Nothing
// may be overwritten when this fails.
BackupResult TakeBackup(ProfileTransfer& transfer, device::DeviceLink& link, std::time_t now);

// The three lighting records, read in one bracket.
int ReadLightingArea(device::DeviceLink& link, std::array<uint8_t, kLightingAreaSize>* area);

struct UndoOutcome {
  enum class Result {
    kDone,
    kNoBackup,      // nothing written
    kBadBackup,     // a file of the backup was refused; nothing written
    kBackupFailed,  // the state before the Undo could not be saved; nothing written
    kWriteFailed,   // the keyboard did not take all of it
  };
  Result result = Result::kNoBackup;
  std::string restored;  // the backup written back
  std::string problem;
  bool ok() const { return result == Result::kDone; }
};

// Writes the newest backup back: its profile file through the import (the
// same whole-file checks), its lighting records and its user lighting files.
// Every file is checked before anything is written, and the state before
// the Undo is backed up first, so an Undo can itself be undone. Holds the
// keyboard from that backup to the last write; the import says its own
// refusals through `window`, everything else is left to the caller.
UndoOutcome UndoLastWrite(ProfileTransfer& transfer, model::ConfigStore& store,
                          platform::WindowInterface& window, device::DeviceLink& link,
                          std::time_t now);

}  // namespace profiles
