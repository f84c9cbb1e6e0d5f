// quorvanectl export FILE / import FILE: the whole configuration between the
// keyboard and a profile file, as the main window's backup and restore do.
#include <cstdio>
#include <string>

#include "cli/backup_first.h"
#include "cli/cli_session.h"
#include "cli/commands.h"
#include "profiles/profile_check.h"
#include "profiles/profile_import.h"
#include "settings/language_table.h"
#include "settings/safe_format.h"

namespace cli {
namespace {

constexpr const char* kExportUsage =
    "usage: quorvanectl export FILE\n"
    "Reads the key assignments of all three profiles and every macro from the\n"
    "keyboard into the profile file FILE (.fwc).\n";

constexpr const char* kImportUsage =
    "usage: quorvanectl import FILE\n"
    "Checks the profile file FILE, loads it and writes all three profiles and\n"
    "its macros into the keyboard. An invalid file leaves the keyboard as it is.\n"
    "What the keyboard held is backed up first ('quorvanectl undo').\n";

}  // namespace

int RunExport(int argc, char** argv) {
  if (WantsHelp(argc, argv, kExportUsage)) return 0;
  if (argc != 1) return UsageError("export takes one file name", kExportUsage);
  auto session = CliSession::Open();
  // A failed load exits with status 1 without adding a message here.
  if (!session->LoadFromKeyboard()) return 1;
  std::string problem;
  // Any result other than 1 is a failure, and problem then holds the text that is reported.
  if (session->transfer().ReadDeviceToFile(argv[0], &problem) != 1) return Fail(problem);
  return 0;
}

int RunImport(int argc, char** argv) {
  if (WantsHelp(argc, argv, kImportUsage)) return 0;
  if (argc != 1) return UsageError("import takes one file name", kImportUsage);
  const std::string path = argv[0];
  auto session = CliSession::Open();
  // The file first: a file that cannot go in needs no keyboard to say so.
  std::vector<uint8_t> bytes;
  // The check and read run before the keyboard is loaded, so a bad file fails even with no
  // keyboard attached.
  if (const profiles::ProfileFileCheck check = profiles::ReadAndCheckProfileFile(path, &bytes);
      !check.ok()) {
    // Header, truncation and encoding problems first get a general format line. Every failed check
    // then gets its specific description and a final prompt line. Only the last Fail call decides
    // the exit status.
    if (check.problem == profiles::ProfileFileProblem::kBadHeader ||
        check.problem == profiles::ProfileFileProblem::kTruncated ||
        check.problem == profiles::ProfileFileProblem::kNotEncodable)
      Fail(settings::FormatWithString(settings::Text("PROFILE_FORMAT_ERROR"), path));
    Fail(profiles::DescribeProfileProblem(check, path));
    return Fail(settings::Text("MAIN_PROMPT_INPORT"));
  }
  // The keyboard must load and its backup must succeed before anything is written, so that 'undo'
  // has something to restore.
  if (!session->LoadFromKeyboard() || !BackUpFirst(*session)) return 1;
  session->WillChangeKeyboard();
  // The outcome is reported in a fixed order: a check failure, then a write failure with the
  // device result, then a failure to save locally.
  const profiles::ImportOutcome outcome =
      profiles::ImportProfileFile(session->transfer(), session->store(), session->window(), path);
  if (!outcome.check.ok()) return Fail(profiles::DescribeProfileProblem(outcome.check, path));
  if (!outcome.written)
    return Fail("the keyboard did not take the whole configuration: " +
                DescribeDeviceResult(*session, session->transfer().LastWrite().result));
  // By this point the keyboard already holds the imported configuration; only the working profile
  // file failed to save.
  if (!outcome.saveError.empty())
    return Fail(
        "the keyboard took the configuration, but the working profile file could not be "
        "saved: " +
        outcome.saveError);
  return 0;
}

}  // namespace cli
