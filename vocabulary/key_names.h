// The names of keys, mouse buttons and multimedia functions, as the window
// shows them and as the command line and every later interface take them.
// A key's name is its caption in English, from the same language table the
// window takes its captions from; the caption in the current language and
// the command line's earlier names are accepted as well. Matching ignores
// case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/key_codes.h"
#include "vocabulary/name_match.h"

namespace vocabulary {

enum class KeyKind {
  kKey,     // a keyboard key: can be given to a key, and played in a macro
  kMouse,   // a mouse button or wheel direction: the same
  kMedia,   // a multimedia function: "media:", and played in a macro
  kSystem,  // Power, Sleep, Wake: only played in a macro
};

struct KeyEntry {
  model::KeyCode code;
  const char* earlierName;  // the command line's name before keys had captions
  const char* alias;        // nullptr when there is none
  KeyKind kind;
};

// Every key-table row that can be assigned or played, in table order.
const std::vector<KeyEntry>& KeyEntries();

// The name a key is printed with: its English caption ("Left Shift"),
// "G1".."G18" for the G keys, "0x1AB" for a code that has no entry.
std::string KeyNameOf(model::KeyCode code);
// The other names the key is taken by: its earlier names, then its caption
// in the current language when that differs from the English one.
std::vector<std::string> OtherKeyNames(model::KeyCode code);

// Each finds a code (NameLookup::value) or the names that come close.
// A key that can be given a function: one of the keyboard's key buttons,
// or G1..G18 (codes 0x200..0x211).
NameLookup FindKeyToAssign(std::string_view name);
// What "key:NAME" may send: keys, modifiers, mouse buttons, the wheel.
NameLookup FindTargetKey(std::string_view name);
// A multimedia function; the value is its MediaIndex.
NameLookup FindMedia(std::string_view name);
// Any event of a macro: keys, mouse, multimedia and system functions, or a
// raw code written 0x000..0x1FF.
NameLookup FindMacroKey(std::string_view name);

}  // namespace vocabulary
