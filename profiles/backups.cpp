/*
 * Takes dated backups of the keyboard's profile, its lighting area and the user lighting files,
 * and restores the newest one. TakeBackup fills a hidden .partial folder, renames it to its final
 * name and then prunes older backups; ListBackups and NewestBackup find backups by their sorted
 * names. UndoLastWrite checks every file of the newest backup, takes a new backup of the current
 * state, and then writes the key assignments, the lighting records and the user files in that
 * order.
 */
#include "profiles/backups.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "device/config_bracket.h"
#include "device/keyboard_sequence.h"
#include "device/result_codes.h"
#include "lighting/user_lighting_check.h"
#include "lighting/user_lighting_file.h"
#include "platform/file_io.h"
#include "profiles/profile_check.h"
#include "profiles/profile_import.h"

namespace profiles {
namespace {

namespace fs = std::filesystem;

constexpr const char* kBackupNameFormat = "Backup %Y-%m-%d %H-%M-%S";
// A backup being written; never listed, removed when left behind.
constexpr const char* kPartialPrefix = ".partial ";
constexpr uint8_t kLightingReadLength = 56;

std::string UserFileName(int slot) {
  // Keeps only the file name of the slot's user lighting path, so it can be joined to the profile
  // folder and to a backup folder alike.
  return fs::path(lighting::UserLightingFiles("", "").UserFilePath(slot)).filename().string();
}

bool IsBackupName(const std::string& name) {
  // A prefix test, rfind at position 0; partial folders begin with .partial and so never match.
  return name.rfind("Backup ", 0) == 0;
}

// A second backup within the same second gets " (02)" and so on, so that
// names still sort by age.
std::string FreeName(const std::string& folder, const std::string& dated) {
  std::error_code error;
  std::string name = dated;
  // Tries dated, then dated (02), dated (03) and so on; a failing exists check counts as absent
  // and ends the search.
  for (int n = 2; fs::exists(folder + "/" + name, error) && n < 100; ++n) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, " (%02d)", n);
    name = dated + suffix;
  }
  return name;
}

void RemoveAllButNewest(const std::string& profileFolder) {
  std::vector<std::string> backups = ListBackups(profileFolder);
  std::error_code error;
  // ListBackups sorts oldest first, so this removes all but the last kBackupsKept; writing i +
  // kBackupsKept < size avoids unsigned underflow when there are fewer backups, and a failing
  // removal is ignored.
  for (std::size_t i = 0; i + kBackupsKept < backups.size(); ++i) fs::remove_all(backups[i], error);
}

// Copies of the user lighting files that are there. A missing one is not
// copied, nor is one the program could never read back (not a regular file,
// or far too large): the repair of such a file must not be stopped by its
// own backup. One that is there but cannot be read fails the backup.
bool CopyUserFiles(const std::string& from, const std::string& to, std::string* problem) {
  // The skipped statuses leave no copy for that slot, so a later restore leaves that slot's user
  // file as it is.
  for (int slot = 0; slot < device::kProfileSlots; ++slot) {
    const std::string source = from + "/" + UserFileName(slot);
    std::string content;
    const platform::ReadStatus status = platform::ReadWholeFile(source, &content);
    if (status == platform::ReadStatus::kMissing || status == platform::ReadStatus::kNotRegular ||
        status == platform::ReadStatus::kTooLarge)
      continue;
    if (status != platform::ReadStatus::kOk) {
      *problem = "cannot read " + source + ": " + platform::DescribeReadStatus(status);
      return false;
    }
    std::string error;
    if (!platform::ReplaceFileAtomically(to + "/" + UserFileName(slot), content, &error)) {
      *problem = "cannot write " + to + "/" + UserFileName(slot) + ": " + error;
      return false;
    }
  }
  return true;
}

}  // namespace

// Formats now in local time; a name that does not fit the 128-byte buffer gives an empty string.
// The backup format zero-pads every field, so names sort by age as plain strings.
std::string DatedName(const char* format, std::time_t now) {
  std::tm local{};
  localtime_r(&now, &local);
  char name[128];
  if (std::strftime(name, sizeof name, format, &local) == 0) return {};
  return name;
}

std::string BackupFolder(const std::string& profileFolder) {
  return profileFolder + "/" + kBackupFolderName;
}

std::vector<std::string> ListBackups(const std::string& profileFolder) {
  std::vector<std::string> backups;
  std::error_code error;
  // Any error, a missing backup folder included, ends the listing; only directories whose names
  // start with Backup are kept, as full paths sorted by name.
  for (fs::directory_iterator it(BackupFolder(profileFolder), error), end; !error && it != end;
       it.increment(error)) {
    if (it->is_directory(error) && IsBackupName(it->path().filename().string()))
      backups.push_back(it->path().string());
  }
  std::sort(backups.begin(), backups.end());
  return backups;
}

std::string NewestBackup(const std::string& profileFolder) {
  std::vector<std::string> backups = ListBackups(profileFolder);
  // The last path in sorted order, or empty when there is no backup.
  return backups.empty() ? std::string() : backups.back();
}

// Holds the keyboard, opens a configuration bracket, reads each slot's record at offset slot ×
// kLightingRecordSize into its place in area and stops at the first failing read; ConfigEnd runs
// whenever ConfigBegin succeeded, and the first failure's code is returned.
int ReadLightingArea(device::DeviceLink& link, std::array<uint8_t, kLightingAreaSize>* area) {
  device::KeyboardSequence sequence(link);
  if (!sequence.held()) return sequence.result();
  if (const int begun = device::ConfigBegin(link); begun != device::kResultOk) return begun;
  int result = device::kResultOk;
  // The keyboard answers 56 bytes whatever the length: one record each.
  std::array<uint8_t, 56> reply{};
  for (int slot = 0; slot < device::kProfileSlots && result == device::kResultOk; ++slot) {
    const auto offset = static_cast<uint16_t>(slot * device::kLightingRecordSize);
    result = device::ReadLightingArea(link, reply, kLightingReadLength, offset);
    std::copy_n(reply.begin(), device::kLightingRecordSize, area->begin() + offset);
  }
  device::ConfigEnd(link);
  return result;
}

BackupResult TakeBackup(ProfileTransfer& transfer, device::DeviceLink& link, std::time_t now) {
  BackupResult backup;
  const std::string folder = BackupFolder(transfer.profileFolder());
  if (!transfer.EnsureProfileFolder() || !platform::EnsureFolder(folder)) {
    backup.problem = "cannot create " + folder;
    return backup;
  }
  // The final name is chosen before anything is written; a .partial folder of that name left by an
  // earlier attempt is removed first.
  const std::string name = FreeName(folder, DatedName(kBackupNameFormat, now));
  const std::string partial = folder + "/" + kPartialPrefix + name;
  std::error_code error;
  fs::remove_all(partial, error);
  if (!platform::EnsureFolder(partial)) {
    backup.problem = "cannot create " + partial;
    return backup;
  }
  // Every failure after the partial folder exists removes it, so no incomplete backup remains
  // under either name.
  auto fail = [&](std::string problem) {
    fs::remove_all(partial, error);
    backup.problem = std::move(problem);
    return backup;
  };
  // Held across both the profile read and the lighting read.
  device::KeyboardSequence held(link);
  if (!held.held())
    return fail(std::string("cannot read the keyboard: ") + device::DescribeResult(held.result()));
  std::string problem;
  // ReadDeviceToFile must return exactly 1; any other value fails the backup with the problem it
  // reports.
  if (transfer.ReadDeviceToFile(partial + "/" + kBackupProfileFile, &problem) != 1)
    return fail(problem);
  std::array<uint8_t, kLightingAreaSize> area{};
  if (const int result = ReadLightingArea(link, &area); result != device::kResultOk)
    return fail(std::string("cannot read the keyboard's lighting: ") +
                device::DescribeResult(result));
  std::string writeError;
  if (!platform::ReplaceFileAtomically(partial + "/" + kBackupLightingFile, platform::AsText(area),
                                       &writeError))
    return fail("cannot write " + partial + "/" + kBackupLightingFile + ": " + writeError);
  if (!CopyUserFiles(transfer.profileFolder(), partial, &problem)) return fail(problem);
  // Whole or not at all: only a complete backup gets its name.
  const std::string path = folder + "/" + name;
  fs::rename(partial, path, error);
  if (error) return fail("cannot write " + path + ": " + error.message());
  backup.ok = true;
  backup.path = path;
  // Pruning runs only after the new backup has its name, so a failed backup never costs an old
  // one.
  RemoveAllButNewest(transfer.profileFolder());
  return backup;
}

UndoOutcome UndoLastWrite(ProfileTransfer& transfer, model::ConfigStore& store,
                          platform::WindowInterface& window, device::DeviceLink& link,
                          std::time_t now) {
  UndoOutcome outcome;
  const std::string from = NewestBackup(transfer.profileFolder());
  // Without any backup, the outcome comes back with restored empty and nothing read or written.
  if (from.empty()) return outcome;
  outcome.restored = from;
  auto refuse = [&outcome](std::string problem) {
    outcome.result = UndoOutcome::Result::kBadBackup;
    outcome.problem = std::move(problem);
    return outcome;
  };
  // Everything is checked before anything is written.
  const std::string profileFile = from + "/" + kBackupProfileFile;
  std::vector<uint8_t> bytes;
  if (const ProfileFileCheck check = ReadAndCheckProfileFile(profileFile, &bytes); !check.ok())
    return refuse(DescribeProfileProblem(check, profileFile));
  const std::string lightingFile = from + "/" + kBackupLightingFile;
  std::string area;
  // The lighting file must hold exactly kLightingAreaSize bytes, every slot's record.
  if (platform::ReadWholeFile(lightingFile, &area) != platform::ReadStatus::kOk ||
      area.size() != kLightingAreaSize)
    return refuse(lightingFile + " does not hold the three lighting records");
  std::array<std::string, device::kProfileSlots> userFiles;
  std::array<bool, device::kProfileSlots> haveUserFile{};
  for (int slot = 0; slot < device::kProfileSlots; ++slot) {
    const std::string path = from + "/" + UserFileName(slot);
    const lighting::LightingFileCheck check =
        lighting::CheckUserLightingFile(path, &userFiles[static_cast<std::size_t>(slot)]);
    // A user file missing from the backup is skipped here and later left alone in the profile
    // folder; any other problem refuses the undo.
    if (check.problem == lighting::LightingFileProblem::kMissing) continue;
    if (!check.ok()) return refuse(lighting::DescribeLightingFileProblem(check, path));
    haveUserFile[static_cast<std::size_t>(slot)] = true;
  }

  device::KeyboardSequence held(link);
  if (!held.held()) {
    outcome.result = UndoOutcome::Result::kWriteFailed;
    outcome.problem =
        std::string("cannot use the keyboard: ") + device::DescribeResult(held.result());
    return outcome;
  }
  // The current state is backed up before anything is written, so a later undo can return to the
  // state before this one.
  if (const BackupResult before = TakeBackup(transfer, link, now); !before.ok) {
    outcome.result = UndoOutcome::Result::kBackupFailed;
    outcome.problem = before.problem;
    return outcome;
  }
  const ImportOutcome imported = ImportProfileFile(transfer, store, window, profileFile);
  // Set before the writes so every early return below reports a write failure.
  outcome.result = UndoOutcome::Result::kWriteFailed;
  if (!imported.check.ok()) {
    outcome.problem = DescribeProfileProblem(imported.check, profileFile);
    return outcome;
  }
  if (!imported.written) {
    outcome.problem = std::string("the keyboard did not take the key assignments and macros: ") +
                      device::DescribeResult(transfer.LastWrite().result);
    return outcome;
  }
  std::vector<device::BracketCommand> commands;
  for (int slot = 0; slot < device::kProfileSlots; ++slot) {
    const auto offset = static_cast<uint16_t>(slot * device::kLightingRecordSize);
    // Each command writes one record of the checked lighting file at offset slot ×
    // kLightingRecordSize; link and area are captured by reference and both live until this
    // function returns.
    commands.push_back([&link, &area, offset] {
      const auto* data = reinterpret_cast<const uint8_t*>(area.data()) + offset;
      return device::WriteLightingArea(
          link, std::span<const uint8_t>(data, device::kLightingRecordSize), offset);
    });
  }
  if (const device::BracketResult written = device::WriteBracket(link, commands); !written.ok()) {
    outcome.problem = std::string("the keyboard did not take the lighting: ") +
                      device::DescribeResult(written.result);
    return outcome;
  }
  for (int slot = 0; slot < device::kProfileSlots; ++slot) {
    // Only slots whose file was in the backup are overwritten.
    if (!haveUserFile[static_cast<std::size_t>(slot)]) continue;
    const std::string path = transfer.profileFolder() + "/" + UserFileName(slot);
    std::string error;
    if (!platform::ReplaceFileAtomically(path, userFiles[static_cast<std::size_t>(slot)], &error)) {
      outcome.problem = "cannot write " + path + ": " + error;
      return outcome;
    }
  }
  // Checked last: the keyboard already holds the restored profile and lighting even when the
  // working profile file could not be saved.
  if (!imported.saveError.empty()) {
    outcome.problem = "the working profile file could not be saved: " + imported.saveError;
    return outcome;
  }
  outcome.result = UndoOutcome::Result::kDone;
  return outcome;
}

}  // namespace profiles
