// Reading the simulated keyboard's dump (its JSON state) in tests, with or
// without Qt.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/macro_area.h"

namespace windowtest {

// A scalar or string field of the dump, as written ("..." kept).
inline std::string Field(const std::string& dump, const std::string& key) {
  const std::string marker = "\"" + key + "\":";
  const std::size_t at = dump.find(marker);
  if (at == std::string::npos) return "";
  const std::size_t start = at + marker.size();
  return dump.substr(start, dump.find_first_of(",}", start) - start);
}

// A list of strings of the dump: "key":["..","..",".."].
inline std::vector<std::string> Strings(const std::string& dump, const std::string& key) {
  std::vector<std::string> items;
  const std::string marker = "\"" + key + "\":[";
  std::size_t at = dump.find(marker);
  if (at == std::string::npos) return items;
  const std::size_t end = dump.find(']', at);
  at = dump.find('"', at + marker.size());
  while (at != std::string::npos && at < end) {
    const std::size_t close = dump.find('"', at + 1);
    items.push_back(dump.substr(at + 1, close - at - 1));
    at = dump.find('"', close + 1);
  }
  return items;
}

// The macro area on the keyboard, decoded.
inline model::MacroList KeyboardMacros(const std::string& dump) {
  const std::string hex = Field(dump, "macro_area");
  std::vector<uint8_t> area;
  for (std::size_t at = 1; at + 2 <= hex.size() - 1; at += 2)
    area.push_back(static_cast<uint8_t>(std::stoi(hex.substr(at, 2), nullptr, 16)));
  return model::DecodeMacroArea(area, u"Macro ");
}

}  // namespace windowtest
