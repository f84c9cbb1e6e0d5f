// Profiles as users and scripts see them: numbered 1..3, as the window's
// profile buttons are. The keyboard's slot bytes 0..2 stay inside the core.
#pragma once

#include <optional>
#include <string_view>

#include "vocabulary/name_match.h"

namespace vocabulary {

inline constexpr int kProfileCount = 3;
inline constexpr const char* kProfileNumbering = "profiles are numbered 1 to 3";

inline constexpr int ProfileNumber(int slot) {
  return slot + 1;
}
// The slot of a profile number "1".."3"; none for anything else.
inline std::optional<int> SlotOfProfileNumber(std::string_view text) {
  const auto number = WholeNumber(text, 1, kProfileCount);
  if (!number) return std::nullopt;
  return *number - 1;
}

}  // namespace vocabulary
