// Matching what a user types against the names of a table: exact but for
// case first, in the table's order, then the names that come close, for a
// "did you mean" hint.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vocabulary {

// Case folded for comparison: ASCII letters and the Latin-1 letters (À..Þ)
// of UTF-8 text; every other byte unchanged.
std::string FoldCase(std::string_view text);

// A name and what it stands for (a key code, an effect id, a position).
struct NamedValue {
  std::string name;
  int value = 0;
};

struct NameLookup {
  std::optional<int> value;
  // When nothing matched: at most six names that come close, each once.
  std::vector<std::string> closeMatches;
};

// Names in the order they are tried, folded once.
class NameList {
 public:
  void Add(std::string name, int value);
  // The first entry named `typed` but for case; otherwise the close names.
  NameLookup Find(std::string_view typed) const;
  const std::vector<NamedValue>& entries() const { return entries_; }

 private:
  std::vector<NamedValue> entries_;
  std::vector<std::string> folded_;
};

// "unknown key 'X'; did you mean A, B?", or with `listHint` when nothing
// comes close.
std::string UnknownNameMessage(std::string_view what, std::string_view typed,
                               const NameLookup& lookup, std::string_view listHint);

// A whole decimal number in [low, high], nothing else around it.
std::optional<int> WholeNumber(std::string_view text, int low, int high);

}  // namespace vocabulary
