// The session's automatic backups before whole overwrites, and Undo.
#include <ctime>
#include <memory>

#include "app/keyboard_session.h"
#include "device/keyboard_sequence.h"
#include "profiles/backups.h"
#include "profiles/profile_check.h"
#include "profiles/profile_import.h"
#include "settings/language_table.h"
#include "settings/safe_format.h"

namespace app {

bool KeyboardSession::BackUpFirst() {
  const profiles::BackupResult backup =
      profiles::TakeBackup(*transfer_, *link_, std::time(nullptr));
  if (!backup.ok) SayBackupFailed(backup.problem);
  return backup.ok;
}

void KeyboardSession::SayBackupFailed(const std::string& problem) {
  bridge_.ShowMessage(
      settings::FormatWithString(settings::Text("EXTRA_BACKUP_BEFORE_WRITE_FAILED"), problem),
      platform::MessageButtons::kOk, false);
}

bool KeyboardSession::RestoreWithBackup(const std::string& path) {
  std::vector<uint8_t> bytes;
  // A file the import refuses writes nothing and needs no backup; the
  // import says why.
  if (!profiles::ReadAndCheckProfileFile(path, &bytes).ok()) {
    profiles::ImportProfileFile(*transfer_, store_, bridge_, path);
    return true;
  }
  std::string problem;
  {
    // The backup and the write under one hold: nothing comes between.
    device::KeyboardSequence held(*link_);
    const profiles::BackupResult backup =
        profiles::TakeBackup(*transfer_, *link_, std::time(nullptr));
    if (backup.ok)
      profiles::ImportProfileFile(*transfer_, store_, bridge_, path);
    else
      problem = backup.problem;
  }
  if (problem.empty()) return true;
  SayBackupFailed(problem);
  return false;
}

void KeyboardSession::Undo(std::function<void()> done) {
  Run(
      [this] {
        const profiles::UndoOutcome outcome =
            profiles::UndoLastWrite(*transfer_, store_, bridge_, *link_, std::time(nullptr));
        using Result = profiles::UndoOutcome::Result;
        const char* key = nullptr;
        switch (outcome.result) {
          case Result::kDone:
            break;
          case Result::kNoBackup:
            key = "EXTRA_UNDO_NO_BACKUP";
            break;
          case Result::kBadBackup:
            key = "EXTRA_UNDO_BACKUP_REFUSED";
            break;
          case Result::kBackupFailed:
            key = "EXTRA_BACKUP_BEFORE_WRITE_FAILED";
            break;
          case Result::kWriteFailed:
            key = "EXTRA_UNDO_FAILED";
            break;
        }
        if (key != nullptr)
          bridge_.ShowMessage(settings::FormatWithString(settings::Text(key), outcome.problem),
                              platform::MessageButtons::kOk, false);
        if (outcome.result == Result::kDone || outcome.result == Result::kWriteFailed) {
          // What the keyboard holds now, whatever of the Undo it took.
          transfer_->ForgetActiveSlot();
          transfer_->ReloadFromDevice(false);
          transfer_->BuildProfileMenu(false);
        }
      },
      std::move(done));
}

}  // namespace app
