/*
 * Resolves a name or id typed by the user to an index in a macro list. It tries, in order, an
 * exact name match, a case-folded match that is unique, and then a decimal id from 1 to
 * kMaxMacros. When none of these fits it returns -1 and, if asked, writes a message that either
 * reports the ambiguity or suggests names containing the text.
 */
#include "cli/macro_lookup.h"

#include <cstdlib>

#include "platform/utf16.h"
#include "vocabulary/key_names.h"

namespace cli {

// Names are held as UTF-16 and converted again for every comparison.
std::string MacroName(const model::MacroRecord& macro) {
  return platform::Utf16ToUtf8(macro.Name());
}

int FindMacro(const model::MacroList& macros, std::string_view nameOrId, std::string* problem) {
  for (std::size_t i = 0; i < macros.size(); ++i)
    if (MacroName(macros[i]) == nameOrId) return static_cast<int>(i);
  int folded = -1;
  int foldedCount = 0;
  for (std::size_t i = 0; i < macros.size(); ++i) {
    if (vocabulary::FoldCase(MacroName(macros[i])) == vocabulary::FoldCase(nameOrId)) {
      folded = static_cast<int>(i);
      ++foldedCount;
    }
  }
  // Two or more folded matches, such as "Copy" and "copy" for the text "COPY", fall through so
  // that a numeric id can still decide.
  if (foldedCount == 1) return folded;
  const std::string text(nameOrId);
  char* end = nullptr;
  const long id = std::strtol(text.c_str(), &end, 10);
  // The check *end == '\0' rejects text with trailing characters, such as "3x".
  if (!text.empty() && *end == '\0' && id >= 1 && id <= model::kMaxMacros) {
    for (std::size_t i = 0; i < macros.size(); ++i)
      if (macros[i].Id() == id) return static_cast<int>(i);
  }
  std::string message = "no macro is named or numbered '" + text + "'";
  if (foldedCount > 1) message = "more than one macro is named '" + text + "'; give its id";
  std::string close;
  for (const model::MacroRecord& macro : macros) {
    const std::string name = MacroName(macro);
    if (vocabulary::FoldCase(name).find(vocabulary::FoldCase(text)) != std::string::npos &&
        !text.empty())
      close += (close.empty() ? "" : ", ") + name;
  }
  // An ambiguous name gets no suggestions, because its message already asks for the id.
  if (foldedCount <= 1 && !close.empty())
    message += "; did you mean " + close + "?";
  else if (foldedCount <= 1)
    message += "; 'quorvanectl macro list' shows them";
  if (problem != nullptr) *problem = message;
  return -1;
}

}  // namespace cli
