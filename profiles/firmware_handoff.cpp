/*
 * Backs up the keyboard's configuration before a firmware update and carries that backup across
 * the update in one settings key. HandOverToUpdater writes the backup file, asks for boot mode,
 * polls until no device is left and only then stores the backup's path. PendingHandOffBackup reads
 * that path back, ForgetHandOff blanks it, and DiffersFromBackup compares what the keyboard holds
 * afterwards with the backup.
 */
#include "profiles/firmware_handoff.h"

#include <cstdint>
#include <thread>
#include <vector>

#include "device/keyboard_commands.h"
#include "device/result_codes.h"
#include "platform/file_io.h"
#include "profiles/backups.h"
#include "profiles/profile_check.h"

namespace profiles {
namespace {

// The profiles-section key holding the pending backup's path; ForgetHandOff blanks it.
constexpr const char* kHandOffKey = "FirmwareBackup";

}  // namespace

std::string HandOffBackupName(std::time_t now) {
  return DatedName("Backup before update %Y-%m-%d %H-%M-%S.fwc", now);
}

HandOff HandOverToUpdater(ProfileTransfer& transfer, device::DeviceLink& link,
                          settings::ApplicationSettings& settings, std::chrono::milliseconds wait,
                          std::time_t now) {
  HandOff result;
  if (!transfer.EnsureProfileFolder()) {
    result.problem = "cannot create " + transfer.profileFolder();
    return result;
  }
  result.backupPath = transfer.profileFolder() + "/" + HandOffBackupName(now);
  // Any result but 1 returns with the default kBackupFailed and no path, so no boot request is
  // sent.
  if (transfer.ReadDeviceToFile(result.backupPath, &result.problem) != 1) {
    result.backupPath.clear();
    return result;
  }
  // The backup exists from here on, so every early return below reports kBootRefused together with
  // the path.
  result.outcome = HandOff::Outcome::kBootRefused;
  if (device::EnterBootMode(link) != device::kResultOk) return result;
  // The boot loader is another device: the keyboard leaves. One that stays
  // did not take the request, and an updater started now would find no
  // boot loader.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  // Polls every 20 ms until the deadline; with a wait of zero, a keyboard still present returns at
  // once.
  while (link.DeviceCount() != 0) {
    if (std::chrono::steady_clock::now() >= deadline) return result;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  settings.WriteProfileText(settings::kProfilesSection, kHandOffKey, result.backupPath);
  result.outcome = HandOff::Outcome::kLeft;
  return result;
}

std::string PendingHandOffBackup(const settings::ApplicationSettings& settings) {
  return settings.ReadProfileText(settings::kProfilesSection, kHandOffKey, "");
}

void ForgetHandOff(settings::ApplicationSettings& settings) {
  settings.WriteProfileText(settings::kProfilesSection, kHandOffKey, "");
}

bool DiffersFromBackup(const std::string& workingFile, const std::string& backup) {
  // Read as profile files: as far as their headers say, never more.
  std::vector<uint8_t> working;
  std::vector<uint8_t> saved;
  // A backup that cannot be read ends the check before the working file is read at all.
  if (!ReadProfileFile(backup, &saved).ok()) return false;
  if (!ReadProfileFile(workingFile, &working).ok()) return true;
  return working != saved;
}

}  // namespace profiles
