/*
 * Decides whether the text of a user lighting file can be read into the keyboard's key colours.
 * CheckUserLightingFile reads the file under the size cap and turns each read status into a
 * problem, then hands the text to CheckUserLightingText. That function walks the text line by
 * line, remembers the section it is in, and passes each key and value to ValueFits, whose range
 * rules apply only to the layout-in-use and layout sections. The first failing line ends the scan
 * with a problem and a detail, which DescribeLightingFileProblem turns into one sentence.
 */
#include "lighting/user_lighting_check.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace lighting {
namespace {

using Problem = LightingFileProblem;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// kNone is the part before any section header: its keys are not range-checked, and it does not
// count as a section of ours.
enum class Section { kNone, kOther, kLayoutInUse, kNames, kLayout };

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Case-insensitive, so "presentmode" and "mode0" match too; the unsigned char cast keeps tolower
// defined for bytes above 127.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// As the INI reader gives a value: trimmed, one pair of quotes removed.
std::string_view Unquoted(std::string_view raw) {
  std::string_view value = Trim(raw);
  // Only a matching pair of quotes is removed: 'abc' gives abc, but a value that opens with one
  // kind of quote and closes with the other is left as it is, and a lone quote is too short to be
  // a pair.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return value;
}

Section SectionOf(std::string_view name) {
  if (SameName(name, "PRESENTMODE")) return Section::kLayoutInUse;
  if (SameName(name, "MODENAME")) return Section::kNames;
  // "Mode" followed by one digit, so Mode0..Mode9; Mode10 has six characters and falls to kOther,
  // whose keys are not checked.
  if (name.size() == 5 && SameName(name.substr(0, 4), "Mode") &&
      std::isdigit(static_cast<unsigned char>(name[4])))
    return Section::kLayout;
  return Section::kOther;
}

// A decimal number of at most six digits, blanks around it allowed.
bool Number(std::string_view text, int highest) {
  text = Trim(text);
  // At most six digits keeps the running number within int, the largest being 999999; a sign, a
  // decimal point or an empty text is refused.
  if (text.empty() || text.size() > 6) return false;
  int number = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    number = number * 10 + (c - '0');
  }
  return number <= highest;
}

bool Integer(std::string_view text) {
  text = Trim(text);
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  return Number(text, 999999);
}

// Comma-separated: `colours` components of 0..255, then up to `extra` more
// numbers of any size.
bool ColourList(std::string_view text, std::size_t colours, std::size_t extra) {
  std::size_t count = 0;
  for (;;) {
    const std::size_t comma = text.find(',');
    // The first `colours` fields must be components; later ones may go up to 999999. With 3 and 1,
    // "255,0,0,7" passes as four numbers, "256,0,0" fails on its first field, "1,2" fails on the
    // count, and "1,,2" fails on its empty field.
    if (!Number(text.substr(0, comma), count < colours ? 255 : 999999)) return false;
    ++count;
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return count >= colours && count <= colours + extra;
}

// Whether a value of one of our sections is in its range; keys we do not
// read are left alone. Only what would change the colours on the keyboard
// is held to its range: a tool or a mark of any number reads as it always
// did.
bool ValueFits(Section section, std::string_view key, std::string_view value) {
  // Only the mode key of the layout-in-use section is checked, and it must be 0..9.
  if (section == Section::kLayoutInUse) return !SameName(key, "mode") || Number(value, 9);
  if (section != Section::kLayout) return true;
  if (SameName(key, "tool")) return Integer(value);
  if (SameName(key, "jcolor") || SameName(key, "color")) return ColourList(value, 3, 0);
  // A key's colour and its mark: "R,G,B,M" (a missing mark reads as marked).
  if (Number(key, 999999)) return ColourList(value, 3, 1);
  return true;
}

LightingFileCheck Fail(Problem problem, std::string detail = {}) {
  return {problem, std::move(detail)};
}

}  // namespace

LightingFileCheck CheckUserLightingText(std::string_view text) {
  // A leading byte order mark is dropped so it is not taken as part of the first line.
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
    text.remove_prefix(kByteOrderMark.size());
  // A zero byte anywhere refuses the whole text before any line is looked at.
  if (text.find('\0') != std::string_view::npos) return Fail(Problem::kNotText);
  Section section = Section::kNone;
  std::string sectionName;
  bool ours = false;
  int lineNumber = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = Trim(text.substr(0, end));
    // The last line needs no newline: without one, the rest of the text is consumed and the loop
    // ends.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++lineNumber;
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      const std::size_t close = line.find(']');
      if (close == std::string_view::npos)
        return Fail(Problem::kBadLine, std::to_string(lineNumber));
      // Whatever follows the closing bracket is ignored; the name is kept for the detail of a
      // later bad value.
      sectionName = std::string(Trim(line.substr(1, close - 1)));
      section = SectionOf(sectionName);
      // Once any section of ours has been seen, the text counts as ours, even if later sections
      // are not ours.
      ours = ours || section != Section::kOther;
      continue;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || Trim(line.substr(0, equals)).empty())
      return Fail(Problem::kBadLine, std::to_string(lineNumber));
    const std::string_view key = Trim(line.substr(0, equals));
    const std::string_view value = Unquoted(line.substr(equals + 1));
    if (!ValueFits(section, key, value))
      return Fail(Problem::kBadValue, "the value of " + std::string(key) + " in [" + sectionName +
                                          "] (line " + std::to_string(lineNumber) + ")");
  }
  if (!ours) return Fail(Problem::kNoLayouts);
  return {};
}

LightingFileCheck CheckUserLightingFile(const std::string& path, std::string* text) {
  std::string content;
  switch (platform::ReadWholeFile(path, &content, kLightingFileCap)) {
    case platform::ReadStatus::kOk:
      break;
    case platform::ReadStatus::kMissing:
      return Fail(Problem::kMissing);
    case platform::ReadStatus::kNotRegular:
      return Fail(Problem::kNotRegularFile);
    case platform::ReadStatus::kTooLarge:
      return Fail(Problem::kTooLarge);
    case platform::ReadStatus::kUnreadable:
      return Fail(Problem::kUnreadable);
  }
  LightingFileCheck check = CheckUserLightingText(content);
  // The text is handed back even when the check fails; the caller decides whether to use it.
  if (text != nullptr) *text = std::move(content);
  return check;
}

std::string DescribeLightingFileProblem(const LightingFileCheck& check, const std::string& path) {
  switch (check.problem) {
    case Problem::kNone:
      return path + " holds valid colour layouts";
    case Problem::kMissing:
      return path + " does not exist";
    case Problem::kNotRegularFile:
      return path + " is not a regular file";
    case Problem::kUnreadable:
      return path + " cannot be read";
    case Problem::kTooLarge:
      return path + " is too large to be a colour layout file";
    case Problem::kNotText:
      return path + " is not a text file";
    case Problem::kNoLayouts:
      return path + " holds no colour layouts";
    case Problem::kBadLine:
      return path + ": line " + check.detail + " is not a line of a colour layout file";
    case Problem::kBadValue:
      return path + ": " + check.detail + " is out of its range";
  }
  return path + ": unknown problem";
}

}  // namespace lighting
