#include "profiles/profile_import.h"

#include <mutex>

#include "profiles/profile_file.h"
#include "settings/language_table.h"
#include "settings/safe_format.h"

namespace profiles {

ImportOutcome ImportProfileFile(ProfileTransfer& transfer, model::ConfigStore& store,
                                platform::WindowInterface& window, const std::string& path) {
  ImportOutcome outcome;
  std::vector<uint8_t> bytes;
  // One read: what is checked is exactly what is loaded.
  outcome.check = ReadAndCheckProfileFile(path, &bytes);
  if (!outcome.check.ok()) {
    switch (outcome.check.problem) {
      case ProfileFileProblem::kBadHeader:
      case ProfileFileProblem::kTruncated:
      case ProfileFileProblem::kNotEncodable:
        window.ShowMessage(settings::FormatWithString(settings::Text("PROFILE_FORMAT_ERROR"), path),
                           platform::MessageButtons::kOk, false);
        break;
      default:
        break;
    }
    window.ShowMessage(settings::Text("MAIN_PROMPT_INPORT"), platform::MessageButtons::kOk, false);
    return outcome;
  }
  {
    // Held for the load only: the save and the write take their own copies.
    std::lock_guard lock(store.mutex());
    store.Empty();
    LoadProfileBytes(store, bytes);
    // The whole configuration now comes from the file, not from a read.
    store.SetUnread(false);
  }
  transfer.SaveWorkingFile(true, &outcome.saveError);
  outcome.written = transfer.ApplyStoreToDevice(true) == 1;
  transfer.ShowActiveProfile();
  window.SetApplyPending(!(outcome.written && outcome.saveError.empty()));
  return outcome;
}

}  // namespace profiles
