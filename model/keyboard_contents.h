// The key maps and the macro area as the keyboard holds them. A write from
// the store is compared against what was last read or written, so that
// nothing another program wrote in between is written over unseen.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "model/key_map.h"

namespace model {

struct KeyboardContents {
  std::array<KeyMapBlock, 3> maps{};
  // As the keyboard holds it: its header, and its records when it has any.
  std::vector<uint8_t> macroArea;
  bool operator==(const KeyboardContents&) const = default;
};

}  // namespace model
