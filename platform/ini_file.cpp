/*
 * Parses INI text into lines that keep their original text, answers lookups against them, and
 * edits them so that untouched lines, the line ending and a byte order mark are written back
 * unchanged. ReadIniText and ReadIniInt go through a shared ParsedFileCache, so a file is parsed
 * again only after it changes. WriteIniText instead reads the file fresh, applies
 * IniDocument::Set, replaces the file atomically and drops the cached copy. Names compare without
 * regard to ASCII case or surrounding blanks, and the first matching section and key win.
 */
#include "platform/ini_file.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <mutex>

#include "platform/file_cache.h"
#include "platform/file_io.h"

namespace platform {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Newline is left out because lines are split on it before trimming.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// One pair of matching quotes is stripped after trimming, so a quoted value keeps its inner
// blanks.
std::string UnquotedValue(std::string_view raw) {
  std::string_view value = Trim(raw);
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return std::string(value);
}

// Values that would not read back as written are stored in quotes.
std::string StoredValue(std::string_view value) {
  // A value with an outer blank is quoted, since trimming would drop the blank. A value already
  // wrapped in matching quotes gets a second pair, which reading strips again.
  const bool needsQuotes = !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) ||
                                              ((value.front() == '"' || value.front() == '\'') &&
                                               value.size() >= 2 && value.back() == value.front()));
  return needsQuotes ? "\"" + std::string(value) + "\"" : std::string(value);
}

// Serialises writers within the process; the file replacement itself is
// atomic for readers in any process.
std::mutex writeMutex;

// Language tables and skin files are looked up value by value, often many
// times a second; only a file that changed is parsed again. Never destroyed:
// lookups may still run on other threads while the program exits.
ParsedFileCache<IniDocument>& ParsedFiles() {
  static auto* const cache = new ParsedFileCache<IniDocument>(&IniDocument::Parse);
  return *cache;
}

}  // namespace

std::string CutToCharacters(std::string_view text, std::size_t characters) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // Bytes of the form 10xxxxxx continue a UTF-8 character. Cutting "héllo" to 2 characters stops
    // at the third lead byte and keeps both bytes of é.
    if ((byte & 0xC0) != 0x80) {
      if (count == characters) return std::string(text.substr(0, i));
      ++count;
    }
  }
  return std::string(text);
}

IniDocument IniDocument::Parse(std::string_view text) {
  IniDocument document;
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    document.byteOrderMark_ = true;
    text.remove_prefix(kByteOrderMark.size());
  }
  // The ending of the first line is reused for every line written back.
  const std::size_t firstBreak = text.find('\n');
  if (firstBreak != std::string_view::npos && firstBreak > 0 && text[firstBreak - 1] == '\r')
    document.lineEnd_ = "\r\n";
  // Empty text counts as ending with a newline.
  document.endsWithNewline_ = text.empty() || text.back() == '\n';
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view raw = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    Line line;
    // Text() writes this raw text back; kind and name only steer lookups.
    line.text = std::string(raw);
    const std::string_view trimmed = Trim(raw);
    if (!trimmed.empty() && trimmed.front() == '[') {
      const std::size_t close = trimmed.find(']');
      line.kind = Line::kSection;
      // Without a closing bracket, the rest of the line is the section name.
      line.name = std::string(Trim(
          trimmed.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
    } else if (!trimmed.empty() && trimmed.front() != ';' && trimmed.front() != '#') {
      const std::size_t equals = trimmed.find('=');
      // A line without '=' keeps the default kind and never matches a key.
      if (equals != std::string_view::npos) {
        line.kind = Line::kKey;
        line.name = std::string(Trim(trimmed.substr(0, equals)));
      }
    }
    document.lines_.push_back(std::move(line));
  }
  return document;
}

std::size_t IniDocument::FindSection(std::string_view section) const {
  section = Trim(section);
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    // Returns the index of the first body line, from which callers scan.
    if (lines_[i].kind == Line::kSection && SameName(lines_[i].name, section)) return i + 1;
  }
  return std::string::npos;
}

bool IniDocument::HasSection(std::string_view section) const {
  return FindSection(section) != std::string::npos;
}

std::optional<std::string> IniDocument::Find(std::string_view section, std::string_view key) const {
  // Names are compared as they are stored: without surrounding blanks.
  key = Trim(key);
  std::size_t i = FindSection(section);
  if (i == std::string::npos) return std::nullopt;
  for (; i < lines_.size() && lines_[i].kind != Line::kSection; ++i) {
    if (lines_[i].kind == Line::kKey && SameName(lines_[i].name, key)) {
      const std::string& text = lines_[i].text;
      // The value is everything after the first '='. A key name cannot contain '=', since the name
      // is what comes before it.
      return UnquotedValue(std::string_view(text).substr(text.find('=') + 1));
    }
  }
  return std::nullopt;
}

std::vector<std::string> IniDocument::Keys(std::string_view section) const {
  std::vector<std::string> keys;
  std::size_t i = FindSection(section);
  if (i == std::string::npos) return keys;
  for (; i < lines_.size() && lines_[i].kind != Line::kSection; ++i) {
    if (lines_[i].kind != Line::kKey) continue;
    // A key repeated in another letter case is listed once, in its first spelling.
    const bool seen = std::any_of(keys.begin(), keys.end(), [&](const std::string& k) {
      return SameName(k, lines_[i].name);
    });
    if (!seen) keys.push_back(lines_[i].name);
  }
  return keys;
}

bool IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
  const std::string_view name = Trim(key);
  // Refuses names that Parse would read back as a section, a comment or another key, and section
  // names that would end the header early or break the line.
  if (name.empty() || name.front() == '[' || name.front() == ';' || name.front() == '#' ||
      name.find_first_of("=\r\n") != std::string_view::npos ||
      section.find_first_of("]\r\n") != std::string_view::npos)
    return false;
  std::string flat(value);
  std::replace(flat.begin(), flat.end(), '\n', ' ');
  std::replace(flat.begin(), flat.end(), '\r', ' ');
  Line line;
  line.kind = Line::kKey;
  line.name = std::string(name);
  line.text = std::string(name) + "=" + StoredValue(flat);

  std::size_t i = FindSection(section);
  if (i == std::string::npos) {
    // A blank line separates the new section, unless the text already ends in a blank line.
    if (!lines_.empty() && !Trim(lines_.back().text).empty()) lines_.push_back(Line{});
    Line header;
    header.kind = Line::kSection;
    header.name = std::string(section);
    header.text = "[" + std::string(section) + "]";
    lines_.push_back(std::move(header));
    lines_.push_back(std::move(line));
    endsWithNewline_ = true;
    return true;
  }
  std::size_t lastContent = i - 1;
  for (; i < lines_.size() && lines_[i].kind != Line::kSection; ++i) {
    if (lines_[i].kind == Line::kKey && SameName(lines_[i].name, name)) {
      // An existing key keeps its stored spelling; only its value changes.
      line.name = lines_[i].name;
      line.text = lines_[i].name + "=" + StoredValue(flat);
      lines_[i] = std::move(line);
      return true;
    }
    // lastContent starts at the header, so a new key goes after the last nonblank body line and
    // blank lines before the next section stay after it.
    if (!Trim(lines_[i].text).empty()) lastContent = i;
  }
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(lastContent + 1), std::move(line));
  return true;
}

std::string IniDocument::Text() const {
  std::string text = byteOrderMark_ ? std::string(kByteOrderMark) : std::string();
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    text += lines_[i].text;
    // The last line gets a line ending only if the parsed text ended with one.
    if (i + 1 < lines_.size() || endsWithNewline_) text += lineEnd_;
  }
  return text;
}

std::string ReadIniText(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view defaultText, std::size_t capacity) {
  // Capacity counts a terminator: 10 keeps at most 9 characters, while 0 and 1 keep none.
  const std::size_t characters = capacity == 0 ? 0 : capacity - 1;
  if (const auto document = ParsedFiles().Get(path)) {
    if (auto value = document->Find(section, key)) return CutToCharacters(*value, characters);
  }
  return CutToCharacters(defaultText, characters);
}

int ReadIniInt(const std::string& path, std::string_view section, std::string_view key,
               int defaultValue) {
  const auto document = ParsedFiles().Get(path);
  if (!document) return defaultValue;
  const auto value = document->Find(section, key);
  if (!value) return defaultValue;
  int number = 0;
  const char* begin = value->data();
  // from_chars rejects a leading '+', so it is skipped. Trailing text is ignored, so "12abc" reads
  // as 12.
  if (*begin == '+') ++begin;
  const auto [end, error] = std::from_chars(begin, value->data() + value->size(), number);
  return error == std::errc() || end != begin ? number : 0;
}

bool WriteIniText(const std::string& path, std::string_view section, std::string_view key,
                  std::string_view text) {
  // Holding the lock across read, edit and replace keeps two writers in this process from each
  // dropping the other's key.
  std::lock_guard lock(writeMutex);
  std::string content;
  // A file that exists but was not read (unreadable, too large, not a
  // regular file) must not be replaced by one that holds only this key.
  if (NotRead(ReadWholeFile(path, &content))) return false;
  // A missing file leaves content empty, so the key starts a new file.
  IniDocument document = IniDocument::Parse(content);
  if (!document.Set(section, key, text)) return false;
  const bool written = ReplaceFileAtomically(path, document.Text());
  // The replaced file has a new identity as well; the next read must not
  // depend on that alone.
  ParsedFiles().Forget(path);
  return written;
}

}  // namespace platform
