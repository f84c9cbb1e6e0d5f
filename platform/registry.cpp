/*
 * Stores typed values in a .reg text file and reads them back through a parse cache shared by
 * every Registry. Reads go through Lookup, which takes the cached ParsedRegistry for the path and
 * scans only the lines of the one key found in its folded-header map. Writes go through Update or
 * CreateKey, which read the file afresh, edit its lines as a Document, rebuild the text and hand
 * it to Replace, which writes it atomically and drops the cached parse. Each Registry serialises
 * its own calls with mutex_; separate objects on one path meet only in the file and the cache.
 */
#include "platform/registry.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "platform/file_cache.h"
#include "platform/file_io.h"

namespace platform {
namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
constexpr std::string_view kRoot = "HKEY_CURRENT_USER\\";

// Compares byte by byte ignoring ASCII case; the cast to unsigned char keeps bytes above 127 out
// of tolower's undefined range.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Inverse of Unquote: a backslash or quote gets a leading backslash and a newline becomes the two
// characters \n, so a value always stays on one line; a"b becomes a\"b.
std::string Escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out;
}

// Reads a quoted string starting at text[0] == '"'; advances past it.
std::optional<std::string> Unquote(std::string_view& text) {
  if (text.empty() || text.front() != '"') return std::nullopt;
  std::string out;
  for (std::size_t i = 1; i < text.size(); ++i) {
    // A backslash takes the next character literally, except n, which stands for a newline; a
    // backslash as the very last character is kept as an ordinary character.
    if (text[i] == '\\' && i + 1 < text.size()) {
      ++i;
      out += text[i] == 'n' ? '\n' : text[i];
    } else if (text[i] == '"') {
      text.remove_prefix(i + 1);
      return out;
    } else {
      out += text[i];
    }
  }
  // No closing quote: text is left as it was and the caller sees a failure.
  return std::nullopt;
}

// One parsed value; dword is meaningful only for kDword and text only for kString.
struct Value {
  RegistryType type = RegistryType::kMissing;
  uint32_t dword = 0;
  std::string text;
};

// One value line: "name"=dword:0000000a, "name"="text", or another type.
bool ParseValueLine(std::string_view line, std::string* name, Value* value) {
  auto parsedName = Unquote(line);
  // Anything that is not a quoted name followed directly by = (a header, a blank line, any other
  // line) is not a value line, and FindValue passes over it.
  if (!parsedName || line.empty() || line.front() != '=') return false;
  line.remove_prefix(1);
  *name = *parsedName;
  if (line.substr(0, 6) == "dword:") {
    const std::string digits(line.substr(6));
    char* end = nullptr;
    const unsigned long number = std::strtoul(digits.c_str(), &end, 16);
    // Up to eight hex digits filling the rest of the line: dword:0000000a gives 10, while an empty
    // digit string, nine digits or a trailing character make the value kOther, which still counts
    // as a value of that name.
    if (digits.empty() || digits.size() > 8 || *end != '\0') {
      value->type = RegistryType::kOther;
    } else {
      value->type = RegistryType::kDword;
      value->dword = static_cast<uint32_t>(number);
    }
  } else if (auto text = Unquote(line)) {
    value->type = RegistryType::kString;
    value->text = *text;
  } else {
    // Any other right-hand side is kOther: found and overwritten by name, but never returned by
    // ReadDword or ReadString.
    value->type = RegistryType::kOther;
  }
  return true;
}

struct Document {
  std::vector<std::string> lines;

  // Index of the line after the key's header, npos when the key is absent.
  std::size_t FindKey(std::string_view keyPath) const {
    // Builds the exact header line, so keyPath Software\X gives [HKEY_CURRENT_USER\Software\X],
    // compared case-insensitively; the first match wins.
    const std::string header = "[" + std::string(kRoot) + std::string(keyPath) + "]";
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (SameName(lines[i], header)) return i + 1;
    return std::string::npos;
  }
  static bool IsHeader(const std::string& line) { return !line.empty() && line.front() == '['; }

  // The line of a value in a key, npos when absent.
  std::size_t FindValue(std::size_t keyStart, std::string_view name, Value* value) const {
    // Stops at the next header, so a value of the same name in a later key is never returned.
    for (std::size_t i = keyStart; i < lines.size() && !IsHeader(lines[i]); ++i) {
      std::string lineName;
      Value parsed;
      if (ParseValueLine(lines[i], &lineName, &parsed) && SameName(lineName, name)) {
        if (value != nullptr) *value = parsed;
        return i;
      }
    }
    return std::string::npos;
  }
};

// Splits on \n and drops one trailing \r per line, so CRLF files read like LF ones; a final
// newline adds no empty line, while inner blank lines are kept. "a\r\n\nb" gives a, an empty line,
// b.
Document Split(std::string_view content) {
  Document document;
  std::size_t start = 0;
  while (start < content.size()) {
    std::size_t end = content.find('\n', start);
    if (end == std::string_view::npos) end = content.size();
    std::string line(content.substr(start, end - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    document.lines.push_back(std::move(line));
    start = end + 1;
  }
  return document;
}

std::string Folded(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return folded;
}

// The file as lookups use it: its lines, and where each key starts, so a
// lookup in a large file reads only the lines of its own key.
struct ParsedRegistry {
  Document document;
  // Header line folded to lower case → the line after it; the first of
  // headers that differ only in case, as Document::FindKey finds.
  std::unordered_map<std::string, std::size_t> keys;

  // Any line starting with '[' counts as a header, the same test that ends a key's lines in
  // FindValue.
  static ParsedRegistry Parse(std::string_view content) {
    ParsedRegistry parsed{Split(content), {}};
    for (std::size_t i = 0; i < parsed.document.lines.size(); ++i)
      if (Document::IsHeader(parsed.document.lines[i]))
        parsed.keys.emplace(Folded(parsed.document.lines[i]), i + 1);
    return parsed;
  }
};

// Shared by every Registry object, so one on the same file as another sees
// its writes. Never destroyed: lookups may still run on other threads while
// the program exits.
ParsedFileCache<ParsedRegistry>& ParsedFiles() {
  static auto* const cache = new ParsedFileCache<ParsedRegistry>(&ParsedRegistry::Parse);
  return *cache;
}

// Returns a kMissing Value when there is no parse for the path, the key is absent or the key lacks
// the name; otherwise the Value of the first matching line in the key.
Value Lookup(const std::string& path, std::string_view keyPath, std::string_view name) {
  Value value;
  const auto parsed = ParsedFiles().Get(path);
  if (!parsed) return value;
  // Folds the whole header text as Parse did, so the map lookup follows FindKey's case-insensitive
  // rule.
  const auto key = parsed->keys.find(Folded("[" + std::string(kRoot) + std::string(keyPath) + "]"));
  if (key != parsed->keys.end()) parsed->document.FindValue(key->second, name, &value);
  return value;
}

bool Replace(const std::string& path, std::string_view text) {
  // No write is attempted when the folder cannot be made; the cache entry is dropped either way.
  const bool written = EnsureFolder(FolderOf(path)) && ReplaceFileAtomically(path, text);
  // The replaced file has a new identity as well; the next read must not
  // depend on that alone.
  ParsedFiles().Forget(path);
  return written;
}

}  // namespace

Registry::Registry(std::string path) : path_(std::move(path)) {}

std::string Registry::DefaultPath() {
  std::string base;
  // XDG_CONFIG_HOME counts only when it is an absolute path; a relative or empty one falls through
  // to HOME, and with neither /tmp is used.
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config == '/') {
    base = config;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    base = std::string(home) + "/.config";
  } else {
    base = "/tmp";
  }
  return base + "/quorvane/registry.reg";
}

RegistryType Registry::TypeOf(std::string_view keyPath, std::string_view name) const {
  std::lock_guard lock(mutex_);
  return Lookup(path_, keyPath, name).type;
}

std::optional<uint32_t> Registry::ReadDword(std::string_view keyPath, std::string_view name) const {
  std::lock_guard lock(mutex_);
  const Value value = Lookup(path_, keyPath, name);
  if (value.type != RegistryType::kDword) return std::nullopt;
  return value.dword;
}

std::optional<std::string> Registry::ReadString(std::string_view keyPath,
                                                std::string_view name) const {
  std::lock_guard lock(mutex_);
  const Value value = Lookup(path_, keyPath, name);
  if (value.type != RegistryType::kString) return std::nullopt;
  return value.text;
}

bool Registry::WriteDword(std::string_view keyPath, std::string_view name, uint32_t value) {
  char encoded[16];
  // %08x always gives eight lowercase hex digits: 10 becomes dword:0000000a, 14 characters plus
  // the terminator within the 16-byte buffer, which ParseValueLine reads back as kDword.
  std::snprintf(encoded, sizeof encoded, "dword:%08x", value);
  return Update(keyPath, name, std::string(encoded));
}

bool Registry::WriteString(std::string_view keyPath, std::string_view name, std::string_view text) {
  // Escape protects quotes, backslashes and newlines inside the quotes, so Unquote recovers the
  // text exactly.
  return Update(keyPath, name, "\"" + Escape(text) + "\"");
}

bool Registry::DeleteValue(std::string_view keyPath, std::string_view name) {
  // nullopt tells Update to delete the line rather than write one.
  return Update(keyPath, name, std::nullopt);
}

bool Registry::CreateKey(std::string_view keyPath) {
  std::lock_guard lock(mutex_);
  std::string content;
  const ReadStatus status = ReadWholeFile(path_, &content);
  if (NotRead(status)) return false;
  Document document = Split(content);
  if (document.FindKey(keyPath) != std::string::npos) return true;
  // An empty file first gets the format header; each new key is preceded by a blank line.
  if (document.lines.empty()) document.lines.emplace_back(kHeader);
  document.lines.emplace_back();
  document.lines.push_back("[" + std::string(kRoot) + std::string(keyPath) + "]");
  std::string text;
  for (const std::string& line : document.lines) text += line + "\n";
  return Replace(path_, text);
}

bool Registry::Update(std::string_view keyPath, std::string_view name,
                      const std::optional<std::string>& encodedValue) {
  std::lock_guard lock(mutex_);
  std::string content;
  // Never replace a file whose values could not be read: they would be lost.
  if (NotRead(ReadWholeFile(path_, &content))) return false;
  Document document = Split(content);
  // Only the name is escaped here, since encodedValue is already in file form; for a deletion the
  // line stays empty and is never used.
  const std::string line =
      encodedValue ? "\"" + Escape(name) + "\"=" + *encodedValue : std::string();
  std::size_t key = document.FindKey(keyPath);
  if (key == std::string::npos) {
    // Deleting from a key that does not exist changes nothing and succeeds without rewriting the
    // file.
    if (!encodedValue) return true;
    if (document.lines.empty()) document.lines.emplace_back(kHeader);
    document.lines.emplace_back();
    document.lines.push_back("[" + std::string(kRoot) + std::string(keyPath) + "]");
    document.lines.push_back(line);
  } else if (const std::size_t at = document.FindValue(key, name, nullptr);
             at != std::string::npos) {
    // Replacing in place keeps the value's position among its key's lines; deleting removes just
    // that line.
    if (encodedValue)
      document.lines[at] = line;
    else
      document.lines.erase(document.lines.begin() + static_cast<std::ptrdiff_t>(at));
  } else {
    if (!encodedValue) return true;
    // Example: the header at index 1 gives key 2; with values at 2 and 3, a blank line at 4 and
    // the next header at 5, end stops at 5, backs up to 4, and the value goes in at 4, before the
    // blank line.
    std::size_t end = key;
    while (end < document.lines.size() && !Document::IsHeader(document.lines[end])) ++end;
    // After the key's last value, before the blank lines that separate keys.
    while (end > key && document.lines[end - 1].empty()) --end;
    document.lines.insert(document.lines.begin() + static_cast<std::ptrdiff_t>(end), line);
  }
  std::string text;
  // Every line, the last included, ends with a newline in the rewritten file.
  for (const std::string& l : document.lines) text += l + "\n";
  return Replace(path_, text);
}

}  // namespace platform
