/*
 * Translates between the keyboard's key map blocks and the program's per-area key actions. Every
 * translation goes through the default matrix: a position's factory entry names a key
 * (CodeOfEntry), and SlotOfCode finds that key's action in the image. DecodeKeyMap turns a block
 * read from the keyboard into actions, and it records only positions that differ from the factory
 * entry. EncodeKeyMap starts from the factory block and rewrites each position that names a key
 * with EntryOfAction. UnencodableReason follows EntryOfAction case by case, so a caller can refuse
 * actions that encoding would quietly change.
 */
#include "model/key_map.h"

#include "model/key_table.h"

namespace model {
namespace {

// Evaluated at compile time because it feeds the constexpr kBuiltInDefault. Entry k of the table
// is copied to bytes 3k..3k+2; for example, entry 9 goes to bytes 27..29. The zero-initialised
// block leaves every later position as 00 00 00.
constexpr KeyMapBlock MakeBuiltInDefault() {
  // Rows of eight positions; 64..125 stay empty.
  constexpr uint8_t rows[64][3] = {
      {5, 0, 0},    {5, 0, 0},    {5, 0, 0},    {5, 0, 0},    {5, 0, 0},    {5, 0, 0},
      {0, 0, 0},    {0, 0, 0},    {2, 2, 0x29}, {2, 2, 0x35}, {2, 2, 0x2B}, {2, 2, 0x39},
      {2, 1, 0x02}, {2, 1, 0x01}, {0, 0, 0},    {0, 0, 0},    {2, 2, 0x3A}, {2, 2, 0x1E},
      {2, 2, 0x14}, {2, 2, 0x04}, {2, 2, 0x1D}, {2, 1, 0x08}, {0, 0, 0},    {0, 0, 0},
      {2, 2, 0x3B}, {2, 2, 0x1F}, {2, 2, 0x1A}, {2, 2, 0x16}, {2, 2, 0x1B}, {2, 1, 0x04},
      {0, 0, 0},    {0, 0, 0},    {2, 2, 0x3C}, {2, 2, 0x20}, {2, 2, 0x08}, {2, 2, 0x07},
      {2, 2, 0x06}, {2, 2, 0x2C}, {2, 2, 0x46}, {0, 0, 0},    {2, 2, 0x3D}, {2, 2, 0x21},
      {2, 2, 0x15}, {2, 2, 0x09}, {2, 2, 0x19}, {2, 1, 0x40}, {2, 2, 0x47}, {0, 0, 0},
      {2, 2, 0x3E}, {2, 2, 0x22}, {2, 2, 0x17}, {2, 2, 0x0A}, {2, 2, 0x05}, {5, 2, 0x02},
      {2, 2, 0x2E}, {0, 0, 0},    {2, 2, 0x3F}, {2, 2, 0x23}, {2, 2, 0x1C}, {2, 2, 0x0B},
      {2, 2, 0x11}, {2, 2, 0x65}, {2, 2, 0x48}, {0, 0, 0},
  };
  KeyMapBlock block{};
  for (int k = 0; k < 64; ++k)
    for (int b = 0; b < 3; ++b) block[static_cast<std::size_t>(k * 3 + b)] = rows[k][b];
  return block;
}

constexpr KeyMapBlock kBuiltInDefault = MakeBuiltInDefault();

// Type-2 codes that are not plain keyboard keys, in the order they are tried.
struct SpecialEntry {
  KeyCode code;
  MapEntry entry;
};
// Pairs each code with the exact entry sent for it. EntryOfAction and UnencodableReason both
// search this table before the usage lookup, so these codes never reach it. The kind-1 pairs match
// what CodeOfEntry decodes; for example, {1, 1, 0x02} gives 0x172.
constexpr SpecialEntry kSpecialEntries[] = {
    {0x01D, {2, 1, 0x01}}, {0x02A, {2, 1, 0x02}}, {0x038, {2, 1, 0x04}}, {0x15B, {2, 1, 0x08}},
    {0x11D, {2, 1, 0x10}}, {0x036, {2, 1, 0x20}}, {0x138, {2, 1, 0x40}}, {0x15C, {2, 1, 0x80}},
    {0x171, {1, 1, 0x01}}, {0x172, {1, 1, 0x02}}, {0x173, {1, 1, 0x04}}, {0x161, {1, 5, 0x01}},
    {0x162, {1, 5, 0xFF}},
};

}  // namespace

const KeyMapBlock& BuiltInDefaultMatrix() {
  return kBuiltInDefault;
}

// A code of 0 means the position names no key. Kinds 0 and 5 always give 0, and so does any
// unlisted kind-1 pair. In the default matrix such positions are skipped by both DecodeKeyMap and
// EncodeKeyMap.
KeyCode CodeOfEntry(uint8_t kind, uint8_t b1, uint8_t b2) {
  switch (kind) {
    case 0x01:
      if (b1 == 0x01) return b2 == 0x01 ? 0x171 : b2 == 0x02 ? 0x172 : b2 == 0x04 ? 0x173 : 0;
      if (b1 == 0x05) return b2 == 0x01 ? 0x161 : b2 == 0xFF ? 0x162 : 0;
      return 0;
    case 0x02:
      if (b1 == 0x02) return CodeOfUsage({kUsageKindKeyboard, b2});
      // Any b1 other than 2 is read as a modifier mask.
      return CodeOfModifierMask(b2);
    case 0x03:
      // The usage is little-endian: b1 is the low byte and b2 the high byte. For example, 03 34 12
      // gives usage 0x1234.
      return CodeOfUsage({kUsageKindConsumer, static_cast<uint16_t>(b1 | (b2 << 8))});
    case 0x04:
      return CodeOfUsage({kUsageKindSystem, static_cast<uint16_t>(b1 | (b2 << 8))});
    case 0x06:
      // Only A2 with n in 1..kGKeyCount names a G key. The G keys take consecutive codes, so n = 1
      // gives 0x200 and n = 2 gives 0x201.
      return b1 == 0xA2 && b2 >= 1 && b2 <= kGKeyCount ? static_cast<KeyCode>(0x1FF + b2) : 0;
    default:
      return 0;
  }
}

// Linear search in list order, so with duplicate ids the first one wins.
int MacroSlotOfId(const MacroList& macros, uint16_t id) {
  for (std::size_t i = 0; i < macros.size(); ++i)
    if (macros[i].Id() == id) return static_cast<int>(i);
  return 0;
}

const char* UnencodableReason(const KeyAction& action, const MacroList& macros) {
  switch (action.type) {
    case kActionDefault:
    case kActionDisabled:
    case kActionLaunch:
    case kActionStopMacro:
    case kActionTextBlock:
      return nullptr;
    case kActionKey: {
      for (const SpecialEntry& special : kSpecialEntries)
        if (special.code == action.value) return nullptr;
      // A code must fit 16 bits and map to a keyboard usage. Otherwise EntryOfAction would send 02
      // 02 00 in its place.
      if (action.value <= 0xFFFF &&
          UsageOfCode(static_cast<KeyCode>(action.value)).kind == kUsageKindKeyboard)
        return nullptr;
      return "a key code the keyboard cannot send";
    }
    case kActionMacro:
      // Without a match, MacroSlotOfId returns slot 0, and the key would play whichever macro sits
      // first.
      for (const MacroRecord& macro : macros)
        if (macro.Id() == action.value) return nullptr;
      return "a macro that is not in the file";
    case kActionMedia:
      return action.value < static_cast<uint32_t>(kMediaCount) ? nullptr
                                                               : "an unknown multimedia function";
    case kActionFunction:
      // Functions are numbered 0..10.
      return action.value <= 10 ? nullptr : "an unknown keyboard function";
    default:
      return "an unknown kind of key function";
  }
}

// Default and launch actions keep the position's factory entry. Disabled and text-block actions
// send 00 00 00 from the key.
MapEntry EntryOfAction(const KeyAction& action, MapEntry defaultEntry, const MacroList& macros) {
  switch (action.type) {
    case kActionDefault:
    case kActionLaunch:
      return defaultEntry;
    case kActionDisabled:
    case kActionTextBlock:
      return {};
    case kActionKey: {
      const auto code = static_cast<KeyCode>(action.value);
      for (const SpecialEntry& special : kSpecialEntries)
        if (special.code == action.value) return special.entry;
      const UsageRef usage = UsageOfCode(code);
      return {2, 2, static_cast<uint8_t>(usage.kind == kUsageKindKeyboard ? usage.value : 0)};
    }
    case kActionMacro:
      // The entry carries the macro's list position, not its id. For example, the macro with id 7
      // at position 2 gives 05 01 02.
      return {5, 1,
              static_cast<uint8_t>(MacroSlotOfId(macros, static_cast<uint16_t>(action.value)))};
    case kActionStopMacro:
      return {5, 2, 0};
    case kActionMedia: {
      if (action.value >= static_cast<uint32_t>(kMediaCount)) return defaultEntry;
      const uint16_t usage = MediaTable()[action.value].consumerUsage;
      // The usage is split low byte first. For example, usage 0x0183 gives 03 83 01; CodeOfEntry
      // and DecodeKeyMap rebuild it the same way.
      return {3, static_cast<uint8_t>(usage), static_cast<uint8_t>(usage >> 8)};
    }
    case kActionFunction:
      // Only the low byte fits the entry. UnencodableReason accepts values 0..10 only.
      return {5, 5, static_cast<uint8_t>(action.value % 256)};
    default:
      return defaultEntry;
  }
}

void DecodeKeyMap(const KeyMapBlock& block, const KeyMapBlock& defaultMatrix, ProfileImage& image,
                  int area) {
  // Resetting first means every position that matches its factory entry leaves its key at the
  // area's reset state.
  if (!ValidArea(area)) return;
  image.ResetArea(area);
  for (int k = 0; k < kMapEntries; ++k) {
    const MapEntry entry = EntryAt(block, k);
    const MapEntry factory = EntryAt(defaultMatrix, k);
    if (entry == factory) continue;
    const KeyCode key = CodeOfEntry(factory);
    if (key == kNoKey) continue;
    const int slot = SlotOfCode(key);
    // Reading the existing action keeps its other fields. The type starts as disabled with value
    // 0, so an entry the switch does not recognise turns the key off. Examples are a kind-4 entry
    // or a consumer usage with no media index.
    KeyAction action = image.ActionAt(area, slot);
    action.type = kActionDisabled;
    action.value = 0;
    switch (entry.kind) {
      case 0x05:
        if (entry.b1 == 0x01) {
          action.type = kActionMacro;
          // This inverts the slot encoding as id = slot + 1: slot 0 becomes id 1.
          action.value = entry.b2 + 1u;
        } else if (entry.b1 == 0x02) {
          action.type = kActionStopMacro;
        } else if (entry.b1 == 0x05) {
          action.type = kActionFunction;
          action.value = entry.b2;
        }
        break;
      case 0x03: {
        const int media =
            MediaIndexOfConsumerUsage(static_cast<uint16_t>(entry.b1 | (entry.b2 << 8)));
        if (media >= 0) {
          action.type = kActionMedia;
          action.value = static_cast<uint32_t>(media);
        }
        break;
      }
      case 0x01: {
        const KeyCode mouse = CodeOfEntry(entry);
        if (mouse != kNoKey) {
          action.type = kActionKey;
          action.value = mouse;
        }
        break;
      }
      case 0x02:
        if (entry.b1 == 0x02) {
          const KeyCode other = CodeOfUsage({kUsageKindKeyboard, entry.b2});
          if (other != kNoKey) {
            action.type = kActionKey;
            action.value = other;
          }
        } else if (entry.b1 == 0x01) {
          action.type = kActionKey;
          action.value = CodeOfModifierMask(entry.b2);
        }
        break;
      default:
        break;
    }
    image.SetAction(area, slot, action);
  }
}

KeyMapBlock EncodeKeyMap(const ProfileImage& image, int area, const KeyMapBlock& defaultMatrix,
                         const MacroList& macros) {
  // Starting from the factory block keeps every position that names no key exactly as the
  // keyboard's own map has it.
  KeyMapBlock block = defaultMatrix;
  for (int k = 0; k < kMapEntries; ++k) {
    const MapEntry factory = EntryAt(defaultMatrix, k);
    const KeyCode key = CodeOfEntry(factory);
    if (key == kNoKey) continue;
    SetEntryAt(block, k, EntryOfAction(image.ActionAt(area, SlotOfCode(key)), factory, macros));
  }
  return block;
}

}  // namespace model
