// Importing a profile file into the keyboard, after the file dialog: the
// whole file is read and checked before anything changes, then it replaces
// the store, is saved as the working file and is written to all three
// profiles. The main window's Restore command and quorvanectl import both
// run it.
#pragma once

#include <string>

#include "profiles/profile_check.h"
#include "profiles/profile_transfer.h"

namespace profiles {

struct ImportOutcome {
  // Why the file was refused; the store, the working file and the keyboard
  // are then untouched.
  ProfileFileCheck check;
  // Whether the keyboard took the whole configuration.
  bool written = false;
  // Why the working file could not be saved; empty when it was.
  std::string saveError;
  bool ok() const { return check.ok() && written && saveError.empty(); }
};

// A refused file is reported as the main window does: "PROFILE_FORMAT_ERROR"
// for a file that is invalid, cut short or not encodable, then
// "MAIN_PROMPT_INPORT". The caller holds nothing; the store's lock is taken
// for the load, the save and the write. The main window's Apply stays
// pending unless everything succeeded.
ImportOutcome ImportProfileFile(ProfileTransfer& transfer, model::ConfigStore& store,
                                platform::WindowInterface& window, const std::string& path);

}  // namespace profiles
