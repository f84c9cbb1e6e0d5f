// Handing the keyboard over to a firmware updater without losing the user's
// configuration: the keyboard's whole configuration is read into a backup
// file in the profile folder (kept, named with the date) before the keyboard
// is sent into its boot loader, and the program remembers that backup until
// the keyboard is back. When it comes back with another configuration (an
// update may reset it), the user is offered the backup.
#pragma once

#include <chrono>
#include <ctime>
#include <string>

#include "device/device_link.h"
#include "profiles/profile_transfer.h"
#include "settings/app_settings.h"

namespace profiles {

// "Backup before update 2026-12-12 19-58-03.fwc", local time.
std::string HandOffBackupName(std::time_t now);

struct HandOff {
  enum class Outcome {
    kLeft,          // backed up; the keyboard took the request and left
    kBackupFailed,  // nothing sent: the configuration could not be saved
    kBootRefused,   // backed up; the request was refused or the keyboard stayed
  };
  Outcome outcome = Outcome::kBackupFailed;
  std::string backupPath;
  // Why the backup failed.
  std::string problem;
};

// Backs up, sends the boot loader request and waits up to `wait` for the
// keyboard to leave. The backup is remembered in `settings` only once the
// keyboard has left. Runs off the window's thread; holds the keyboard for
// the read.
HandOff HandOverToUpdater(ProfileTransfer& transfer, device::DeviceLink& link,
                          settings::ApplicationSettings& settings, std::chrono::milliseconds wait,
                          std::time_t now);

// The backup of a hand-off whose keyboard has not come back yet; empty when
// none is pending.
std::string PendingHandOffBackup(const settings::ApplicationSettings& settings);
void ForgetHandOff(settings::ApplicationSettings& settings);

// After the keyboard came back and was read into the working file: whether
// its configuration differs from the backup (a backup that cannot be read
// as a profile file counts as not differing: there is nothing to offer; a
// working file that cannot counts as differing).
bool DiffersFromBackup(const std::string& workingFile, const std::string& backup);

}  // namespace profiles
