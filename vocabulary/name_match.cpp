/*
 * Matches typed text against table names. FoldCase brings both sides to one case, and NameList
 * keeps each name beside its folded form. Find tries exact matches in order, then gathers near
 * ones by edit distance or prefix. UnknownNameMessage turns a failed lookup into an error line,
 * and WholeNumber reads the numeric forms that some lookups try first.
 */
#include "vocabulary/name_match.h"

#include <algorithm>
#include <charconv>

namespace vocabulary {
namespace {

// Edit distance over insertions, deletions and substitutions, kept in one row: diagonal holds the
// previous row's value at j-1 before it is overwritten; "shft" against "shift" gives 1.
std::size_t Distance(const std::string& a, const std::string& b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

std::string FoldCase(std::string_view text) {
  std::string folded(text);
  for (std::size_t i = 0; i < folded.size(); ++i) {
    char& c = folded[i];
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    } else if (static_cast<unsigned char>(c) == 0xC3 && i + 1 < folded.size()) {
      // U+00C0..U+00DE but the multiplication sign: the lower case letter is
      // 0x20 further on.
      auto& next = reinterpret_cast<unsigned char&>(folded[i + 1]);
      if (next >= 0x80 && next <= 0x9E && next != 0x97)
        next = static_cast<unsigned char>(next + 0x20);
      // The continuation byte is stepped over whether or not it changed.
      ++i;
    }
  }
  return folded;
}

void NameList::Add(std::string name, int value) {
  // folded_ and entries_ grow together, so index i in one matches index i in the other.
  folded_.push_back(FoldCase(name));
  entries_.push_back({std::move(name), value});
}

NameLookup NameList::Find(std::string_view typed) const {
  NameLookup lookup;
  const std::string wanted = FoldCase(typed);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (folded_[i] == wanted) {
      lookup.value = entries_[i].value;
      return lookup;
    }
  }
  // One edit counts as close for up to three typed characters, and two edits for longer text. A
  // typed prefix of two or more characters also counts, so "sh" suggests every name that starts
  // with it.
  const std::size_t allowed = wanted.size() <= 3 ? 1 : 2;
  for (std::size_t i = 0; i < entries_.size() && lookup.closeMatches.size() < 6; ++i) {
    const bool close = Distance(wanted, folded_[i]) <= allowed ||
                       (wanted.size() >= 2 && folded_[i].rfind(wanted, 0) == 0);
    // Duplicates are checked by displayed name, so a name added twice for different values is
    // offered once.
    if (close && std::find(lookup.closeMatches.begin(), lookup.closeMatches.end(),
                           entries_[i].name) == lookup.closeMatches.end())
      lookup.closeMatches.push_back(entries_[i].name);
  }
  return lookup;
}

std::string UnknownNameMessage(std::string_view what, std::string_view typed,
                               const NameLookup& lookup, std::string_view listHint) {
  std::string message =
      std::string("unknown ") + std::string(what) + " '" + std::string(typed) + "'";
  if (lookup.closeMatches.empty()) return message + "; " + std::string(listHint);
  message += "; did you mean ";
  for (std::size_t i = 0; i < lookup.closeMatches.size(); ++i)
    message += (i == 0 ? "" : ", ") + lookup.closeMatches[i];
  return message + "?";
}

std::optional<int> WholeNumber(std::string_view text, int low, int high) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // from_chars takes a leading minus but no plus or space, and the stop != end test rejects
  // trailing text such as "5x".
  if (text.empty() || error != std::errc() || stop != end || value < low || value > high)
    return std::nullopt;
  return value;
}

}  // namespace vocabulary
