/*
 * Turns skin-file values into what the windows place. CIniFile reads and writes text under one
 * path cut to kPathCharacters. ReadSkinRect fetches a rectangle's text through
 * platform::ReadIniText, with kDefaultRectangle as the fallback, and hands it to ParseSkinRect,
 * which calls ReadNumber once per field. PlaceImageButton and PlaceWithImageOrigin are built on
 * ReadSkinRect, ReadScreen on CIniFile, and the key and name helpers format layout keys with
 * snprintf. Each call goes back to the platform INI helpers; no state is kept between calls.
 */
#include "skin/skin_layout.h"

#include <cctype>
#include <cstdio>

#include "platform/file_io.h"
#include "platform/ini_file.h"

namespace skin {
namespace {

// Sizes handed to the platform INI helpers: the path length kept, the buffer for general values
// and the buffer for rectangle texts.
constexpr std::size_t kPathCharacters = 259;
constexpr std::size_t kValueCapacity = 2048;
constexpr std::size_t kRectangleCapacity = 260;

// One "%d": blanks, an optional sign, digits. False when there is no number.
bool ReadNumber(std::string_view text, std::size_t* at, int* value) {
  std::size_t i = *at;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  // A lone sign with no digits still fails below, because digits marks the position after the
  // sign.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::size_t digits = i;
  long long number = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
    // Far beyond any window: stop growing, keep reading the digits.
    if (number < 1000000000LL) number = number * 10 + (text[i] - '0');
    ++i;
  }
  // With no digit, neither *at nor *value is touched, so the caller's field keeps its default.
  if (i == digits) return false;
  // The digits "12345678901" stop growing at 1234567890 and are then cut to 1000000000 (or
  // -1000000000), so the int cast cannot overflow.
  if (number > 1000000000LL) number = 1000000000LL;
  *value = static_cast<int>(negative ? -number : number);
  *at = i;
  return true;
}

}  // namespace

CIniFile::CIniFile(std::string_view path)
    : path_(platform::CutToCharacters(path, kPathCharacters)) {}

std::optional<std::string> CIniFile::Read(std::string_view section, std::string_view key) const {
  std::string value = platform::ReadIniText(path_, section, key, "", kValueCapacity);
  // The empty default passed above cannot be told apart from a stored empty value, so both come
  // back as nullopt.
  if (value.empty()) return std::nullopt;
  return value;
}

bool CIniFile::Write(std::string_view section, std::string_view key, std::string_view value) const {
  return platform::WriteIniText(path_, section, key, value);
}

SkinRect ParseSkinRect(std::string_view text) {
  SkinRect rect;
  int* fields[] = {&rect.left, &rect.top, &rect.width, &rect.height};
  std::size_t at = 0;
  for (int i = 0; i < 4; ++i) {
    if (i > 0) {
      // A missing comma also stops parsing: "10 20" gives (10, 1, 1, 1), because ReadNumber stops
      // at the blank before 20.
      if (at >= text.size() || text[at] != ',') break;
      ++at;
    }
    if (!ReadNumber(text, &at, fields[i])) break;
  }
  return rect;
}

SkinRect ReadSkinRect(const std::string& skinFile, std::string_view section, std::string_view key) {
  return ParseSkinRect(
      platform::ReadIniText(skinFile, section, key, kDefaultRectangle, kRectangleCapacity));
}

ImageButtonPlacement PlaceImageButton(const std::string& skinFile, std::string_view section,
                                      std::string_view key) {
  ImageButtonPlacement placement;
  placement.rect = ReadSkinRect(skinFile, section, key);
  placement.originX = placement.rect.left;
  placement.originY = placement.rect.top;
  // Only left and top are tested, so "1,1,50,20" disables the button as well as the default
  // rectangle does.
  placement.enabled = !(placement.rect.left == 1 && placement.rect.top == 1);
  return placement;
}

ImageOriginPlacement PlaceWithImageOrigin(const std::string& skinFile, std::string_view section,
                                          std::string_view key, std::string_view originSection,
                                          std::string_view originKey) {
  ImageOriginPlacement placement;
  placement.rect = ReadSkinRect(skinFile, section, key);
  // The second key's width and height are read and then dropped; only its left and top are used.
  const SkinRect origin = ReadSkinRect(skinFile, originSection, originKey);
  placement.originX = origin.left;
  placement.originY = origin.top;
  return placement;
}

ScreenImages ReadScreen(const std::string& skinFile) {
  const CIniFile file(skinFile);
  ScreenImages screen;
  screen.background = file.Read(kScreenSection, "Main").value_or("");
  // The mask falls back to the background name, which is itself empty when Main is missing.
  screen.mask = file.Read(kScreenSection, "Mask").value_or(screen.background);
  screen.link = file.Read(kScreenSection, "Link").value_or("");
  return screen;
}

std::string KeyButtonSkinKey(unsigned slot) {
  char key[16];
  // Three upper-case hex digits, zero-padded: slot 26 gives "KEY_01A", and a slot above 0xFFF
  // gives more digits.
  std::snprintf(key, sizeof key, "KEY_%03X", slot);
  return key;
}

std::string GKeySkinKey(int number) {
  return "FUNC_G" + std::to_string(number);
}

std::string NumberedName(const char* pattern, int number) {
  char text[64];
  // pattern must consume exactly one int; snprintf cuts any text longer than 63 characters.
  std::snprintf(text, sizeof text, pattern, number);
  return text;
}

std::string SkinFolderOf(const std::string& skinFile) {
  return platform::FolderOf(skinFile);
}

}  // namespace skin
