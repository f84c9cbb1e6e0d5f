/*
 * Writes the apply snapshot to the keyboard. Under the snapshot lock it first sizes and builds the
 * macro area. It then chooses the target slots, and under the lock again encodes one key map per
 * slot. The macro area command comes first, followed by the key maps in ascending slot order, all
 * passed together to WriteBracket. The result picks the message shown; only success updates
 * `written` and may warn that macro names were dropped.
 */
#include "model/key_map_writer.h"

#include <algorithm>
#include <vector>

#include "device/keyboard_commands.h"
#include "device/result_codes.h"
#include "model/macro_area.h"
#include "settings/language_table.h"

namespace model {

int WriteKeyMapsAndMacros(const KeyMapWriter& writer, bool allSlots, device::BracketResult* outcome,
                          KeyboardContents* written) {
  device::BracketResult ignored;
  // Pointing `outcome` at a local lets the rest of the function write to it without null checks.
  if (outcome == nullptr) outcome = &ignored;
  *outcome = {};
  ApplySnapshot& snapshot = writer.store.snapshot();
  std::vector<uint8_t> area;
  bool namesDropped = false;
  {
    std::lock_guard lock(snapshot.mutex);
    const MacroAreaSize sizes = MacroAreaSizes(snapshot.macros);
    // The refusal happens before any command is built, so the keyboard is left untouched.
    if (sizes.withoutNames > writer.macroCapacity) {
      writer.window.ShowMessage(settings::Text("EXTRA_MACRO_TOO_LONG"),
                                platform::MessageButtons::kOk, true);
      return 0;
    }
    namesDropped = sizes.withNames > writer.macroCapacity;
    // The area is sized with names when they fit and without names otherwise. For example, with a
    // capacity of 1000, sizes of 900 and 1100 give a 900-byte area with no names.
    area.resize(namesDropped ? sizes.withoutNames : sizes.withNames);
    if (!BuildMacroArea(snapshot.macros, area, !namesDropped)) return 0;
  }

  std::vector<int> slots;
  if (allSlots) {
    slots = {0, 1, 2};
  } else {
    // A slot the keyboard doesn't have (unknown, or 3 and above from a
    // damaged setting) is never written.
    const int active = writer.activeSlot ? writer.activeSlot() : -1;
    // An unknown active slot returns 0 with an empty outcome and no message.
    if (active < 0 || active > 2) return 0;
    for (int slot = 0; slot < 3; ++slot)
      if (slot == active || std::find(writer.alsoSlots.begin(), writer.alsoSlots.end(), slot) !=
                                writer.alsoSlots.end())
        slots.push_back(slot);
  }

  // Get takes the matrix's own lock and returns a copy, so the snapshot lock is not held during
  // it.
  const KeyMapBlock defaultMatrix = writer.defaultMatrix.Get();
  std::vector<KeyMapBlock> blocks;
  {
    std::lock_guard lock(snapshot.mutex);
    if (!snapshot.image) return 0;
    for (int slot : slots)
      blocks.push_back(EncodeKeyMap(*snapshot.image, slot, defaultMatrix, snapshot.macros));
  }

  std::vector<device::BracketCommand> commands;
  commands.push_back([&] { return device::WriteMacroArea(writer.link, area); });
  for (std::size_t i = 0; i < slots.size(); ++i)
    commands.push_back([&, i] { return device::WriteKeyMap(writer.link, blocks[i], slots[i]); });
  *outcome = device::WriteBracket(writer.link, commands);

  if (!outcome->ok()) {
    // Busy takes precedence over the partial/failed distinction.
    const char* text = outcome->result == device::kResultKeyboardBusy ? "KEYBOARD_BUSY"
                       : outcome->maybePartial                        ? "KEYBOARD_WRITE_PARTIAL"
                                                                      : "KEYBOARD_WRITE_FAILED";
    writer.window.ShowMessage(settings::Text(text), platform::MessageButtons::kOk, true);
    return 0;
  }
  // Only slots written here are replaced; the other maps keep their earlier contents.
  if (written != nullptr) {
    written->macroArea = area;
    for (std::size_t i = 0; i < slots.size(); ++i)
      written->maps[static_cast<std::size_t>(slots[i])] = blocks[i];
  }
  if (namesDropped)
    writer.window.ShowMessage(settings::Text("EXTRA_PROFILE_SPACE_TIGHT"),
                              platform::MessageButtons::kOk, true);
  return 1;
}

}  // namespace model
