#include "profiles/profile_transfer.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "device/keyboard_commands.h"
#include "device/keyboard_sequence.h"
#include "device/result_codes.h"
#include "device/settings_block.h"
#include "model/key_map_writer.h"
#include "model/macro_area.h"
#include "platform/byte_order.h"
#include "platform/file_io.h"
#include "platform/utf16.h"
#include "profiles/edit_merge.h"
#include "profiles/profile_check.h"
#include "profiles/profile_file.h"
#include "profiles/text_packing.h"
#include "settings/language_table.h"
#include "settings/safe_format.h"

namespace profiles {
namespace {

constexpr const char* kUserLightingPrefix = "UserDengColor_";
constexpr const char* kUserLightingSuffix = ".userd";
constexpr int kFactoryLightingNumber = 3;

bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

std::string Formatted(const char* format, int number) {
  char name[64];
  std::snprintf(name, sizeof name, format, number);
  return name;
}

}  // namespace

ProfileTransfer::ProfileTransfer(device::DeviceLink& link, model::ConfigStore& store,
                                 model::DefaultMatrix& defaultMatrix,
                                 platform::WindowInterface& window, std::string profileFolder,
                                 std::string programFolder)
    : link_(link),
      store_(store),
      defaultMatrix_(defaultMatrix),
      window_(window),
      profileFolder_(std::move(profileFolder)),
      programFolder_(std::move(programFolder)) {}

std::string ProfileTransfer::DefaultProfileFolder() {
  std::string base;
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data == '/') {
    base = data;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    base = std::string(home) + "/.local/share";
  } else {
    base = "/tmp";
  }
  return base + "/" + kProfileFolderName;
}

bool ProfileTransfer::EnsureProfileFolder() {
  if (!Exists(profileFolder_) && !platform::EnsureFolder(profileFolder_)) return false;
  // Each slot without a user lighting file gets the factory colour layouts;
  // a file already there is the user's and stays as it is.
  const std::string factory = programFolder_ + "/Skins/" + kUserLightingPrefix +
                              std::to_string(kFactoryLightingNumber) + kUserLightingSuffix;
  std::string content;
  bool read = false;
  for (int slot = 0; slot < 3; ++slot) {
    const std::string path =
        profileFolder_ + "/" + kUserLightingPrefix + std::to_string(slot) + kUserLightingSuffix;
    if (Exists(path)) continue;
    if (!read && platform::ReadWholeFile(factory, &content) != platform::ReadStatus::kOk) break;
    read = true;
    platform::ReplaceFileAtomically(path, content);
  }
  return true;
}

std::string ProfileTransfer::WorkingFilePath(int) const {
  return profileFolder_ + "/" + Formatted(kWorkingFileFormat, 0);
}

int ProfileTransfer::GetActiveSlot() {
  const int cached = activeSlot_;
  if (cached != -1) return cached;
  device::SettingsBlock block{};
  lastSettingsResult_ = device::ReadSettingsBlock(link_, block);
  if (lastSettingsResult_ != device::kResultOk) return -1;
  // The same block tells how much room the macros have.
  macroCapacity_ = device::MacroCapacityBytes(block);
  activeSlot_ = device::ActiveSlotByte(block);
  return activeSlot_;
}

void ProfileTransfer::SetActiveSlot(int slot) {
  if (slot < 0) return;
  if (slot > 2) {
    window_.ShowMessage(settings::Text("PROFILE_SLOT_INVALID"), platform::MessageButtons::kOk,
                        false);
    return;
  }
  // Read, change one byte, write back: no other program may write the block
  // in between, or its change would be undone.
  device::KeyboardSequence sequence(link_);
  if (!sequence.held()) {
    lastSettingsResult_ = sequence.result();
    return;
  }
  device::SettingsBlock block{};
  lastSettingsResult_ = device::ReadSettingsBlock(link_, block);
  if (lastSettingsResult_ != device::kResultOk) return;
  block[device::kSettingsActiveSlotByte] = static_cast<uint8_t>(slot);
  lastSettingsResult_ = device::WriteSettingsBlock(link_, block);
  activeSlot_ =
      lastSettingsResult_ == device::kResultOk ? block[device::kSettingsActiveSlotByte] : -1;
}

int ProfileTransfer::ReadKeyboardContents(model::KeyboardContents* contents, std::string* problem) {
  auto fail = [problem](const std::string& what, int result) {
    *problem = what + ": " + device::DescribeResult(result);
    return 0;
  };
  device::KeyboardSequence sequence(link_);
  if (!sequence.held()) return fail("cannot read the keyboard", sequence.result());
  const int active = GetActiveSlot();
  if (static_cast<unsigned>(active) > 3)
    return fail("cannot read the keyboard's active profile", lastSettingsResult_);
  if (macroCapacity_ == 0) {
    device::SettingsBlock block{};
    if (const int result = device::ReadSettingsBlock(link_, block); result != device::kResultOk)
      return fail("cannot read the keyboard's settings", result);
    macroCapacity_ = device::MacroCapacityBytes(block);
  }
  // Without the keyboard's own map a key map cannot be decoded, nor written
  // back without switching keys off.
  if (!defaultMatrix_.FromKeyboard()) {
    *problem = "the keyboard's default key map could not be read";
    return 0;
  }
  for (int slot = 0; slot < 3; ++slot) {
    const int result =
        device::ReadKeyMap(link_, contents->maps[static_cast<std::size_t>(slot)], slot);
    if (result != device::kResultOk)
      return fail("cannot read the key map of profile " + std::to_string(slot + 1), result);
  }
  std::vector<uint8_t>& area = contents->macroArea;
  area.assign(model::kMacroAreaHeaderSize, 0);
  if (const int result = device::ReadMacroArea(link_, area); result != device::kResultOk)
    return fail("cannot read the keyboard's macros", result);
  if (platform::ReadU16(area.data()) == model::kMacroAreaMarker) {
    const std::size_t size = platform::ReadU16(area.data() + 2);
    if (size < model::kMacroAreaHeaderSize || size > macroCapacity_) {
      *problem = "the keyboard's macro area is damaged (it claims " + std::to_string(size) +
                 " bytes); importing a profile file repairs it";
      return 0;
    }
    area.resize(size);
    if (const int result = device::ReadMacroArea(link_, area); result != device::kResultOk)
      return fail("cannot read the keyboard's macros", result);
  }
  return 1;
}

int ProfileTransfer::DecodeContents(const model::KeyboardContents& contents,
                                    std::vector<uint8_t>* bytes, std::string* problem) const {
  const std::vector<uint8_t>& area = contents.macroArea;
  model::MacroList macros;
  if (area.size() >= model::kMacroAreaHeaderSize &&
      platform::ReadU16(area.data()) == model::kMacroAreaMarker) {
    if (model::MacroAreaIsTorn(area)) {
      *problem =
          "the keyboard's macros were left half-written by a write that was cut short; "
          "importing a profile file or applying the change again repairs them";
      return 0;
    }
    macros =
        model::DecodeMacroArea(area, platform::Utf8ToUtf16(settings::Text("MACRO_NEW_PREFIX")));
  }
  // The header counts the macros that could actually be read.
  std::unique_ptr<model::ProfileImage> image = NewEmptyImage(0);
  if (!image) {
    *problem = "out of memory";
    return 0;
  }
  BuildFileHeader(*image, static_cast<uint16_t>(macros.size()), 0, 0);
  const model::KeyMapBlock matrix = defaultMatrix_.Get();
  for (int slot = 0; slot < 3; ++slot)
    model::DecodeKeyMap(contents.maps[static_cast<std::size_t>(slot)], matrix, *image, slot);
  bytes->assign(image->bytes().begin(), image->bytes().end());
  for (const model::MacroRecord& macro : macros)
    bytes->insert(bytes->end(), macro.bytes().begin(), macro.bytes().end());
  return 1;
}

int ProfileTransfer::ReadDeviceImage(std::vector<uint8_t>* bytes, std::string* problem) {
  bytes->clear();
  model::KeyboardContents contents;
  if (ReadKeyboardContents(&contents, problem) != 1 ||
      DecodeContents(contents, bytes, problem) != 1)
    return 0;
  lastContents_ = std::move(contents);
  return 1;
}

int ProfileTransfer::ReadDeviceToFile(const std::string& path, std::string* problem) {
  std::string ignored;
  if (problem == nullptr) problem = &ignored;
  std::vector<uint8_t> bytes;
  if (ReadDeviceImage(&bytes, problem) != 1) return 0;
  // Written whole or not at all: a failed write leaves the old file.
  std::string error;
  if (!platform::ReplaceFileAtomically(path, platform::AsText(bytes), &error)) {
    *problem = "cannot write " + path + ": " + error;
    return 0;
  }
  return 1;
}

void ProfileTransfer::EmptyAndLoadWorkingFile() {
  // Checked whole, as an import is, before the store takes any of it: a
  // file cut short, emptied or replaced must never become what Apply writes.
  // The keyboard itself is read instead.
  const std::string path = WorkingFilePath(0);
  std::vector<uint8_t> bytes;
  if (!ReadAndCheckProfileFile(path, &bytes).ok()) {
    ReloadFromDevice(false);
    window_.ShowMessage(
        settings::FormatWithString(settings::Text("PROFILE_WORKING_FILE_BAD"), path),
        platform::MessageButtons::kOk, false);
    return;
  }
  std::lock_guard lock(store_.mutex());
  store_.Empty();
  LoadProfileBytes(store_, bytes);
}

int ProfileTransfer::ReloadFromDevice(bool keepApplyState) {
  EnsureProfileFolder();
  std::vector<uint8_t> bytes;
  std::string problem;
  const bool read = ReadDeviceImage(&bytes, &problem) == 1;
  if (read) {
    // The store takes what was read even when the working file cannot be
    // written: a full disk must not make the keyboard look empty.
    std::string error;
    if (!platform::ReplaceFileAtomically(WorkingFilePath(0), platform::AsText(bytes), &error))
      problem = "cannot write the working profile file " + WorkingFilePath(0) + ": " + error;
  }
  {
    std::lock_guard lock(store_.mutex());
    store_.Empty();
    if (read)
      LoadProfileBytes(store_, bytes);
    else
      CreateEmptyImage(store_, "", 0, true);
    store_.SetUnread(!read);
    lastReadProblem_ = read ? std::string() : problem;
    window_.ShowAssignments(activeSlot_);
  }
  // What the store now mirrors: the next write is compared against it.
  baseline_ = read ? std::optional<model::KeyboardContents>(lastContents_) : std::nullopt;
  if (!keepApplyState) window_.SetApplyPending(false);
  return 1;
}

bool ProfileTransfer::CanWriteKeyboard() const {
  return !store_.Unread() && defaultMatrix_.FromKeyboard() && macroCapacity_ > 0;
}

int ProfileTransfer::ApplyStoreToDevice(bool allSlots) {
  lastWrite_ = {};
  if (!CanWriteKeyboard()) {
    window_.ShowMessage(settings::Text("KEYBOARD_READ_FAILED"), platform::MessageButtons::kOk,
                        false);
    return 0;
  }
  // The store's lock guards the copy only: the write works on the snapshot,
  // so the window can read and edit the store meanwhile.
  if (!TakeSnapshot()) return 0;
  const model::KeyMapWriter writer{link_,   store_,         defaultMatrix_,
                                   window_, macroCapacity_, [this] { return GetActiveSlot(); }};
  const bool all = allSlots || allSlotsPending_;
  // Until a write of all three profiles succeeds, the next one writes all.
  if (all) allSlotsPending_ = true;
  // What the keyboard holds is compared with what the store mirrors and the
  // write made under one hold of the keyboard, so nothing can come between.
  device::KeyboardSequence held(link_);
  if (!held.held()) {
    window_.ShowMessage(settings::Text("KEYBOARD_BUSY"), platform::MessageButtons::kOk, true);
    return 0;
  }
  model::KeyboardContents written;
  model::KeyMapWriter editedWriter = writer;
  if (compareBeforeWrite_) {
    switch (CatchUpWithKeyboard(&written)) {
      case KeyboardCheck::kAsRead:
      case KeyboardCheck::kMerged:
        break;
      case KeyboardCheck::kCollision:
        return 0;
      case KeyboardCheck::kUnreadable:
        window_.ShowMessage(settings::Text("KEYBOARD_WRITE_FAILED"), platform::MessageButtons::kOk,
                            true);
        return 0;
    }
    if (!TakeSnapshot()) return 0;
  } else if (baseline_) {
    written = *baseline_;
  }
  // Edits stay with the profile they were made on, whichever is active now.
  if (!all && baseline_) editedWriter.alsoSlots = EditedSlots();
  const int result = model::WriteKeyMapsAndMacros(editedWriter, all, &lastWrite_, &written);
  if (all && result == 1) allSlotsPending_ = false;
  // After a write that failed part way nothing is known of what it holds.
  if (result == 1)
    baseline_ = written;
  else if (lastWrite_.maybePartial)
    baseline_.reset();
  return result;
}

ProfileTransfer::KeyboardCheck ProfileTransfer::CatchUpWithKeyboard(model::KeyboardContents* now) {
  lastCheck_ = KeyboardCheck::kUnreadable;
  std::string problem;
  if (ReadKeyboardContents(now, &problem) != 1) {
    lastReadProblem_ = problem;
    return lastCheck_;
  }
  // Without a baseline (a write failed part way) the store's state is what
  // the keyboard is meant to hold: applying again completes it.
  if (!baseline_ || *now == *baseline_) return lastCheck_ = KeyboardCheck::kAsRead;
  // Another program wrote to the keyboard since it was read: the user's
  // edits are laid over what it holds now, unless they collide with it.
  std::vector<uint8_t> theirBytes, baseBytes;
  if (DecodeContents(*now, &theirBytes, &problem) != 1) {
    lastReadProblem_ = problem;
    return lastCheck_;
  }
  model::ConfigStore theirs, base;
  LoadProfileBytes(theirs, theirBytes);
  const bool haveBase = DecodeContents(*baseline_, &baseBytes, &problem) == 1;
  if (haveBase) LoadProfileBytes(base, baseBytes);
  seen_ = *now;
  {
    std::lock_guard lock(store_.mutex());
    // Without what the store was read from every difference is an edit.
    if (!haveBase || LayEditsOver(base, theirs, store_) == MergeResult::kCollision)
      return lastCheck_ = KeyboardCheck::kCollision;
    window_.ShowAssignments(activeSlot_);
  }
  baseline_ = *now;
  return lastCheck_ = KeyboardCheck::kMerged;
}

ProfileTransfer::KeyboardCheck ProfileTransfer::CatchUp() {
  model::KeyboardContents now;
  if (store_.Unread()) return lastCheck_ = KeyboardCheck::kUnreadable;
  return CatchUpWithKeyboard(&now);
}

std::vector<int> ProfileTransfer::EditedSlots() const {
  std::vector<uint8_t> bytes;
  std::string problem;
  if (!baseline_ || DecodeContents(*baseline_, &bytes, &problem) != 1) return {};
  model::ConfigStore base;
  LoadProfileBytes(base, bytes);
  std::vector<int> edited;
  std::lock_guard lock(store_.mutex());
  for (int slot = 0; slot < 3; ++slot) {
    for (int entry = 0; entry < model::kEntriesPerArea; ++entry) {
      const model::KeyAction was = base.ActionAt(slot, entry);
      const model::KeyAction now = store_.ActionAt(slot, entry);
      if (was.type != now.type || was.extra != now.extra || was.value != now.value) {
        edited.push_back(slot);
        break;
      }
    }
  }
  return edited;
}

void ProfileTransfer::OverwriteWhatWasSeen() {
  if (seen_) baseline_ = *seen_;
}

bool ProfileTransfer::TakeSnapshot() {
  model::ApplySnapshot& snapshot = store_.snapshot();
  std::lock_guard storeLock(store_.mutex());
  std::lock_guard snapshotLock(snapshot.mutex);
  snapshot.Free();
  if (!store_.image()) return false;
  snapshot.image = std::make_unique<model::ProfileImage>(*store_.image());
  BuildFileHeader(*snapshot.image, store_.MacroCount(), static_cast<uint32_t>(store_.TextBytes()),
                  0);
  snapshot.macros = store_.Macros();
  // The offsets go into the store's own image; the snapshot keeps its copy.
  return PackTexts(store_, *store_.image(), &snapshot.texts);
}

int ProfileTransfer::SaveWorkingFile(bool takeLock, std::string* error) {
  const std::string path = WorkingFilePath(0);
  // The working file mirrors the keyboard: a store that does not hold the
  // keyboard's configuration must not replace it. One that does makes the
  // file when a full disk kept the read from writing it.
  if (store_.Unread()) {
    if (error != nullptr)
      *error = Exists(path) ? "the keyboard has not been read, so its working file is kept"
                            : path + " does not exist";
    return 0;
  }
  return SaveProfileFile(store_, takeLock, path, error);
}

int ProfileTransfer::SelectProfile(int slot) {
  if (slot >= 3) slot = 0;
  if (window_.IsKeyAssignmentOpen()) {
    window_.ShowMessage(settings::Text("PROFILE_SEELCT_PROMPT2"), platform::MessageButtons::kOk,
                        false);
    return 0;
  }
  if (window_.ProfileManagerHasUnappliedChanges() || window_.IsApplyPending()) {
    if (!selectionGuard_) {
      selectionGuard_ = true;
      const platform::MessageAnswer answer =
          window_.ShowMessage(settings::Text("PROFILE_SELECT_PROMPT"),
                              platform::MessageButtons::kYesNoDefaultNo, false);
      if (answer == platform::MessageAnswer::kYes) {
        window_.RunApplyCommand();
      } else {
        // The unapplied edits are dropped: back to what the working file says.
        window_.SetApplyPending(false);
        if (GetActiveSlot() >= 0) EmptyAndLoadWorkingFile();
      }
    }
    selectionGuard_ = false;
    SetActiveSlot(slot);
  } else {
    SetActiveSlot(slot);
    window_.ProfileManagerShowSlot(slot);
  }
  ShowActiveProfile();
  BuildProfileMenu(false);
  return 1;
}

int ProfileTransfer::ShowActiveProfile() {
  window_.ShowAssignments(GetActiveSlot());
  return 1;
}

int ProfileTransfer::BuildProfileMenu(bool) {
  ProfileMenu built;
  built.items.push_back({kMenuDefaultCommand, settings::Text("DEFAULT_PROFILE_NAME")});
  built.items.push_back({0, ""});
  for (int slot = 0; slot < 3; ++slot) {
    // The working file's name without folder and extension.
    std::string name = WorkingFilePath(slot);
    name = name.substr(name.find_last_of('/') + 1);
    name = name.substr(0, name.find_last_of('.'));
    built.items.push_back({kMenuFirstSlotCommand + slot, name});
  }
  const int active = activeSlot_;
  built.checkedPosition = active >= 0 && active <= 2 ? active + 2 : 0;
  const std::string checked = built.items[static_cast<std::size_t>(built.checkedPosition)].text;
  window_.SetProfileButton(checked, settings::Text("PROFILE_TIP") + checked);
  std::lock_guard lock(menuMutex_);
  menu_ = std::move(built);
  return 1;
}

ProfileMenu ProfileTransfer::menu() const {
  std::lock_guard lock(menuMutex_);
  return menu_;
}

int ProfileTransfer::PresenceHandler(int present) {
  const bool arrived = present != 0;
  if (arrived == lastPresence_) return 0;
  if (arrived) {
    model::KeyMapBlock matrix{};
    if (device::ReadDefaultMatrix(link_, matrix) == device::kResultOk)
      defaultMatrix_.Set(matrix);
    else
      window_.ShowMessage(settings::Text("MAIN_DEFAULT_MATRIX_PROMPT"),
                          platform::MessageButtons::kOk, false);
    device::SettingsBlock block{};
    if (device::ReadSettingsBlock(link_, block) == device::kResultOk)
      macroCapacity_ = device::MacroCapacityBytes(block);
    window_.SendWindowMessage({platform::kMsgProfilesRead, platform::kCodeProfilesRead, 0});
  } else {
    activeSlot_ = -1;
    window_.SendWindowMessage({platform::kMsgDeviceGone, 0, 0});
    window_.HideWindow();
  }
  while (!window_.IsReady()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  window_.SetTrayIcon(0, arrived ? platform::kTrayIconPresent : platform::kTrayIconAbsent);
  lastPresence_ = arrived;
  if (!firstPresence_) {
    if (arrived) window_.PostWindowMessage({platform::kMsgOpen, platform::kCodeOpen, 0});
    firstPresence_ = true;
  }
  return 0;
}

}  // namespace profiles
