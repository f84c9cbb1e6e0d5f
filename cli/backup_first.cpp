#include "cli/backup_first.h"

#include <ctime>

#include "profiles/backups.h"
#include "settings/safe_format.h"

namespace cli {

bool BackUpFirst(CliSession& session) {
  // A backup needs the keyboard's default key map to decode its key maps.
  if (!session.transfer().defaultMatrix().FromKeyboard() && !session.LoadFromKeyboard())
    return false;
  const profiles::BackupResult backup =
      profiles::TakeBackup(session.transfer(), session.link(), std::time(nullptr));
  if (!backup.ok) {
    Fail(settings::FormatWithString(settings::Text("EXTRA_BACKUP_BEFORE_WRITE_FAILED"),
                                    backup.problem));
    return false;
  }
  return true;
}

}  // namespace cli
