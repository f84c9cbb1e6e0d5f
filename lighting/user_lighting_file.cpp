/*
 * Reads and writes the per-profile INI files that hold the custom effect's colour layouts, and
 * restores one of them from the factory file. UserLightingFiles builds a file path from a profile
 * slot, then reads or writes one INI key per call through the platform INI helpers. Reads never
 * fail: missing or malformed numbers keep their defaults, and colour components are clamped to
 * 0..255. RestoreFromFactory checks the factory text first, clears the way for the user file, then
 * replaces it whole.
 */
#include "lighting/user_lighting_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/file_io.h"
#include "platform/ini_file.h"

namespace lighting {
namespace {

constexpr const char* kFilePrefix = "UserDengColor_";
constexpr const char* kFileSuffix = ".userd";
constexpr const char* kLayoutInUseSection = "PRESENTMODE";
constexpr const char* kLayoutInUseKey = "mode";
constexpr const char* kNamesSection = "MODENAME";
constexpr const char* kToolKey = "tool";
constexpr const char* kBaseColourKey = "jcolor";
constexpr const char* kBrushColourKey = "color";

std::string LayoutSection(int layout) {
  return "Mode" + std::to_string(layout);
}

// Up to `count` comma-separated decimal numbers; the ones that are missing
// or not numbers keep what `values` holds.
void ParseNumbers(const std::string& text, int* values, int count) {
  const char* at = text.c_str();
  for (int i = 0; i < count; ++i) {
    char* end = nullptr;
    const long value = std::strtol(at, &end, 10);
    if (end == at) return;
    // The clamp keeps a huge number from overflowing the int cast; ColourOf later clamps again to
    // a channel's range.
    values[i] = static_cast<int>(std::clamp<long>(value, -1000000, 1000000));
    at = end;
    while (*at == ' ' || *at == '\t') ++at;
    if (*at != ',') return;
    ++at;
  }
}

// Components outside 0..255 are clamped rather than spilling into the
// neighbouring channel.
Colour ColourOf(const int* rgb) {
  // A component of 300 becomes 255, and one of -5 becomes 0.
  auto channel = [](int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); };
  return MakeColour(channel(rgb[0]), channel(rgb[1]), channel(rgb[2]));
}

std::string ColourText(Colour colour) {
  char text[32];
  std::snprintf(text, sizeof text, "%d,%d,%d", Red(colour), Green(colour), Blue(colour));
  return text;
}

Colour ReadColour(const std::string& path, const std::string& section, const char* key) {
  int rgb[3] = {0, 0, 0};
  // A missing key reads as black.
  ParseNumbers(platform::ReadIniText(path, section, key, "0,0,0"), rgb, 3);
  return ColourOf(rgb);
}

// Renames what is at `path` to a free name with ".bad" added.
bool MoveAside(const std::string& path, std::string* problem) {
  for (int n = 0; n < 100; ++n) {
    // Tries .bad, then .bad1 up to .bad99; lstat counts any existing entry as taken, even a link
    // whose target is gone.
    const std::string aside = path + ".bad" + (n == 0 ? "" : std::to_string(n));
    struct stat info;
    if (lstat(aside.c_str(), &info) == 0) continue;
    // Only the first free name is tried: a failed rename ends the search with the system's reason.
    if (std::rename(path.c_str(), aside.c_str()) == 0) return true;
    *problem = "cannot rename " + path + ": " + std::strerror(errno);
    return false;
  }
  *problem = "cannot rename " + path + ": too many earlier copies beside it";
  return false;
}

// The folder made a folder and the file's place freed of anything that is
// not a regular file, so that the file can be written.
bool MakeWayForFile(const std::string& folder, const std::string& path, std::string* problem) {
  struct stat info;
  // A folder name taken by anything but a folder is moved aside so the folder can be made.
  if (stat(folder.c_str(), &info) == 0 && !S_ISDIR(info.st_mode) && !MoveAside(folder, problem))
    return false;
  if (!platform::EnsureFolder(folder)) {
    *problem = "cannot create " + folder;
    return false;
  }
  // stat follows links, so a link to a regular file stays in place, while a folder or other entry
  // at the file's name is moved aside.
  if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !MoveAside(path, problem))
    return false;
  return true;
}

}  // namespace

UserLightingFiles::UserLightingFiles(std::string profileFolder, std::string programFolder)
    : profileFolder_(std::move(profileFolder)), programFolder_(std::move(programFolder)) {}

std::string UserLightingFiles::UserFilePath(int slot) const {
  // Slot 2 gives <profile folder>/UserDengColor_2.userd.
  return profileFolder_ + "/" + kFilePrefix + std::to_string(slot) + kFileSuffix;
}

std::string UserLightingFiles::FactoryFilePath() const {
  return programFolder_ + "/Skins/" + kFilePrefix + std::to_string(kFactoryLightingNumber) +
         kFileSuffix;
}

int UserLightingFiles::ReadLayoutInUse(int slot) const {
  const int layout =
      platform::ReadIniInt(UserFilePath(slot), kLayoutInUseSection, kLayoutInUseKey, 0);
  // A layout out of range falls back to layout 0, as a missing key does.
  return layout >= 0 && layout < kUserLayouts ? layout : 0;
}

bool UserLightingFiles::WriteLayoutInUse(int slot, int layout) const {
  return platform::WriteIniText(UserFilePath(slot), kLayoutInUseSection, kLayoutInUseKey,
                                std::to_string(layout));
}

std::string UserLightingFiles::ReadLayoutName(int slot, int layout) const {
  return platform::ReadIniText(UserFilePath(slot), kNamesSection, std::to_string(layout), "0");
}

bool UserLightingFiles::WriteLayoutName(int slot, int layout, const std::string& name) const {
  return platform::WriteIniText(UserFilePath(slot), kNamesSection, std::to_string(layout),
                                platform::CutToCharacters(name, platform::kIniValueCapacity - 1));
}

KeyColourEntry UserLightingFiles::ReadKey(int slot, int layout, int keyIndex) const {
  // These defaults make a missing or short entry red and marked: "0,255,0" keeps its mark at 1.
  int values[4] = {255, 0, 0, 1};
  ParseNumbers(platform::ReadIniText(UserFilePath(slot), LayoutSection(layout),
                                     std::to_string(keyIndex), "255,0,0,1"),
               values, 4);
  return {ColourOf(values), values[3] != 0};
}

bool UserLightingFiles::WriteKey(int slot, int layout, int keyIndex,
                                 const KeyColourEntry& entry) const {
  return platform::WriteIniText(UserFilePath(slot), LayoutSection(layout), std::to_string(keyIndex),
                                ColourText(entry.colour) + (entry.marked ? ",1" : ",0"));
}

LayoutTools UserLightingFiles::ReadTools(int slot, int layout) const {
  const std::string path = UserFilePath(slot);
  const std::string section = LayoutSection(layout);
  LayoutTools tools;
  tools.tool = platform::ReadIniInt(path, section, kToolKey, 0);
  tools.baseColour = ReadColour(path, section, kBaseColourKey);
  tools.brushColour = ReadColour(path, section, kBrushColourKey);
  return tools;
}

bool UserLightingFiles::WriteTools(int slot, int layout, const LayoutTools& tools) const {
  const std::string path = UserFilePath(slot);
  const std::string section = LayoutSection(layout);
  bool ok = platform::WriteIniText(path, section, kToolKey, std::to_string(tools.tool));
  // The call comes before `&& ok`, so each write is made even after an earlier one failed; the
  // result is false if any write failed.
  ok = platform::WriteIniText(path, section, kBaseColourKey, ColourText(tools.baseColour)) && ok;
  ok = platform::WriteIniText(path, section, kBrushColourKey, ColourText(tools.brushColour)) && ok;
  return ok;
}

bool UserLightingFiles::RestoreFromFactory(int slot, std::string* problem) const {
  std::string ignored;
  if (problem == nullptr) problem = &ignored;
  std::string content;
  const std::string factory = FactoryFilePath();
  // The factory text is checked and kept in memory, so the user file is written from the checked
  // text rather than read again.
  if (const LightingFileCheck check = CheckUserLightingFile(factory, &content); !check.ok()) {
    *problem = DescribeLightingFileProblem(check, factory);
    return false;
  }
  const std::string path = UserFilePath(slot);
  if (!MakeWayForFile(profileFolder_, path, problem)) return false;
  std::string error;
  // The user file receives the factory text whole; on failure, the reason given by the write is
  // reported.
  if (!platform::ReplaceFileAtomically(path, content, &error)) {
    *problem = "cannot write " + path + ": " + error;
    return false;
  }
  return true;
}

}  // namespace lighting
