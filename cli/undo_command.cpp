// quorvanectl undo: writes the newest automatic backup back, as the main
// window's "Undo last write" does.
#include <cstdio>
#include <ctime>
#include <string>

#include "cli/cli_session.h"
#include "cli/commands.h"
#include "profiles/backups.h"
#include "settings/language_table.h"
#include "settings/safe_format.h"

namespace cli {
namespace {

constexpr const char* kUndoUsage =
    "usage: quorvanectl undo\n"
    "Writes the newest automatic backup back into the keyboard: the key\n"
    "assignments and macros of all three profiles, the lighting of all three\n"
    "and the user colour layouts. A backup is taken before every import,\n"
    "restore of defaults and undo; the newest ten are kept in the Backups\n"
    "folder of the profile folder. An undo can itself be undone.\n";

}  // namespace

int RunUndo(int argc, char** argv) {
  if (WantsHelp(argc, argv, kUndoUsage)) return 0;
  if (argc != 0) return UsageError("undo takes no arguments", kUndoUsage);
  auto session = CliSession::Open();
  // With nothing to write back the keyboard is not needed to say so.
  if (profiles::NewestBackup(session->transfer().profileFolder()).empty())
    return Fail(settings::Text("EXTRA_UNDO_NO_BACKUP"));
  // The keyboard is loaded only after a backup is known to exist.
  if (!session->LoadFromKeyboard()) return 1;
  session->WillChangeKeyboard();
  const profiles::UndoOutcome outcome =
      profiles::UndoLastWrite(session->transfer(), session->store(), session->window(),
                              session->link(), std::time(nullptr));
  using Result = profiles::UndoOutcome::Result;
  // Each result maps to its own message. kDone prints the text in outcome.restored to stdout and
  // exits with 0.
  switch (outcome.result) {
    case Result::kDone:
      std::printf("%s\n", outcome.restored.c_str());
      return 0;
    // The folder is read again by UndoLastWrite, so this result can still occur after the check
    // above.
    case Result::kNoBackup:
      return Fail(settings::Text("EXTRA_UNDO_NO_BACKUP"));
    case Result::kBadBackup:
      return Fail(
          settings::FormatWithString(settings::Text("EXTRA_UNDO_BACKUP_REFUSED"), outcome.problem));
    case Result::kBackupFailed:
      return Fail(settings::FormatWithString(settings::Text("EXTRA_BACKUP_BEFORE_WRITE_FAILED"),
                                             outcome.problem));
    // kWriteFailed leaves the switch and gets the common failure message below, as would any
    // result value not listed.
    case Result::kWriteFailed:
      break;
  }
  return Fail(settings::FormatWithString(settings::Text("EXTRA_UNDO_FAILED"), outcome.problem));
}

}  // namespace cli
