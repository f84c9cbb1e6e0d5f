// quorvanectl autostart on|off|status: the tray program started when this
// user logs in, through an XDG autostart entry of this user alone.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_session.h"
#include "cli/commands.h"
#include "cli/terminal_text.h"
#include "platform/file_io.h"
#include "platform/program_folder.h"
#include "platform/utf16.h"

namespace cli {
namespace {

constexpr const char* kUsage =
    "usage: quorvanectl autostart on|off|status\n"
    "on      start the tray program (quorvane --start) when you log in\n"
    "off     stop starting it when you log in\n"
    "status  whether it starts when you log in\n"
    "The entry is $XDG_CONFIG_HOME/autostart/quorvane.desktop (~/.config/autostart\n"
    "by default), for this user alone.\n";

constexpr const char* kEntryName = "quorvane.desktop";
constexpr const char* kTrayProgram = "quorvane";

// $XDG_CONFIG_HOME, or ~/.config; relative values do not count. Empty when
// neither is known.
std::string UserConfigFolder() {
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config == '/')
    return config;
  if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/')
    return std::string(home) + "/.config";
  return {};
}

// The system-wide autostart entries of the same name: a user's entry of that
// name stands in for them.
std::vector<std::string> SystemEntryPaths() {
  const char* dirs = std::getenv("XDG_CONFIG_DIRS");
  const std::string list = dirs != nullptr && *dirs != '\0' ? dirs : "/etc/xdg";
  std::vector<std::string> paths;
  std::size_t at = 0;
  while (at <= list.size()) {
    std::size_t end = list.find(':', at);
    if (end == std::string::npos) end = list.size();
    const std::string folder = list.substr(at, end - at);
    if (!folder.empty() && folder[0] == '/') paths.push_back(folder + "/autostart/" + kEntryName);
    at = end + 1;
  }
  return paths;
}

bool IsValidUtf8(const std::string& text) {
  return platform::Utf16ToUtf8(platform::Utf8ToUtf16(text)) == text;
}

// A value of type string: each backslash doubled. (Paths holding control
// characters never get this far.)
std::string EntryString(std::string_view text) {
  std::string out;
  for (char c : text) out += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return out;
}

// The program as the first word of an Exec value: quoted when it holds a
// reserved character, with '"', '`', '$' and '\' escaped inside the quotes,
// '%' doubled (it starts a field code), then escaped as any string value.
std::string ExecWord(std::string_view path) {
  constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
  const bool quote = path.find_first_of(kReserved) != std::string_view::npos;
  std::string word = quote ? "\"" : "";
  for (char c : path) {
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) word += '\\';
    word += c;
    if (c == '%') word += '%';
  }
  if (quote) word += '"';
  return EntryString(word);
}

// What an autostart entry says about starting.
struct EntryState {
  bool exists = false;
  bool readable = true;
  bool enabled = false;
  std::string exec;
  std::string offBecause;  // the key that turns it off
};

EntryState ReadEntry(const std::string& path) {
  EntryState state;
  std::string content;
  switch (platform::ReadWholeFile(path, &content)) {
    case platform::ReadStatus::kMissing:
      return state;
    case platform::ReadStatus::kUnreadable:
    case platform::ReadStatus::kNotRegular:
    case platform::ReadStatus::kTooLarge:
      state.exists = true;
      state.readable = false;
      return state;
    case platform::ReadStatus::kOk:
      break;
  }
  state.exists = true;
  state.enabled = true;
  bool inEntry = false;
  std::size_t at = 0;
  while (at < content.size()) {
    std::size_t end = content.find('\n', at);
    if (end == std::string::npos) end = content.size();
    std::string line = content.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      inEntry = line == "[Desktop Entry]";
      continue;
    }
    const std::size_t equals = line.find('=');
    if (!inEntry || equals == std::string::npos) continue;
    std::string key = line.substr(0, equals);
    while (!key.empty() && key.back() == ' ') key.pop_back();
    std::string value = line.substr(equals + 1);
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
    if (key == "Exec") {
      state.exec = value;
    } else if ((key == "Hidden" && value == "true") ||
               (key == "X-GNOME-Autostart-enabled" && value == "false")) {
      state.enabled = false;
      state.offBecause = key + "=" + value;
    }
  }
  return state;
}

std::string EntryText(const std::string& exec, const std::string& tryExec) {
  return "# Written by quorvanectl autostart on; quorvanectl autostart off removes it.\n"
         "[Desktop Entry]\n"
         "Type=Application\n"
         "Version=1.0\n"
         "Name=Quorvane\n"
         "GenericName=Keyboard settings\n"
         "Comment=Keeps the keyboard's profiles, keys and lighting at hand in the tray\n"
         "Icon=quorvane\n"
         "TryExec=" +
         tryExec +
         "\n"
         "Exec=" +
         exec +
         "\n"
         "Terminal=false\n"
         "NoDisplay=false\n"
         "Hidden=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

std::string HiddenEntryText() {
  return "# Written by quorvanectl autostart off: keeps the system-wide entry of this name\n"
         "# from starting the program for this user.\n"
         "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Quorvane\n"
         "Exec=quorvane --start\n"
         "Hidden=true\n";
}

// A line on stdout; paths and values read from files are shown safely.
void Say(const std::string& text) {
  std::printf("%s\n", TerminalText(text).c_str());
}

struct Places {
  std::string folder;  // the user's autostart folder
  std::string entry;   // the user's entry
  std::string program;
  std::string exec;  // the Exec value that starts this installation; empty when it has none
};

// Where everything is; false, with the reason printed, when it cannot be
// told.
bool FindPlaces(Places* places) {
  const std::string config = UserConfigFolder();
  if (config.empty()) {
    Fail("cannot tell where your settings folder is: neither XDG_CONFIG_HOME nor HOME is set");
    return false;
  }
  places->folder = config + "/autostart";
  places->entry = places->folder + "/" + kEntryName;
  const std::string folder = platform::ProgramFolder();
  if (folder.empty()) {
    Fail("cannot tell which folder the program runs from");
    return false;
  }
  places->program = folder + "/" + kTrayProgram;
  const bool writable = IsValidUtf8(places->program) &&
                        std::none_of(places->program.begin(), places->program.end(),
                                     [](unsigned char c) { return c < 0x20 || c == 0x7F; });
  if (writable) places->exec = ExecWord(places->program) + " --start";
  return true;
}

// The system-wide entry that starts the program unless the user's entry
// stands in for it.
std::optional<std::string> EnabledSystemEntry() {
  for (const std::string& path : SystemEntryPaths()) {
    const EntryState state = ReadEntry(path);
    if (state.exists) {
      if (state.enabled) return path;
      return std::nullopt;  // the first of that name is the one that counts
    }
  }
  return std::nullopt;
}

int TurnOn(const Places& places) {
  if (places.exec.empty())
    return Fail("the program's path holds characters an autostart entry cannot hold: " +
                places.program);
  if (access(places.program.c_str(), X_OK) != 0)
    return Fail("there is no tray program to start at " + places.program + ": reinstall Quorvane");
  if (!platform::EnsureFolder(places.folder))
    return Fail("cannot create the folder " + places.folder + ": " + std::strerror(errno));
  std::string error;
  if (!platform::ReplaceFileAtomically(places.entry,
                                       EntryText(places.exec, EntryString(places.program)), &error))
    return Fail("cannot write " + places.entry + ": " + error);
  Say("autostart is on: " + places.entry + " starts " + places.program +
      " --start when you log in");
  return 0;
}

int TurnOff(const Places& places) {
  if (const std::optional<std::string> system = EnabledSystemEntry()) {
    // Removing the user's entry would bring the system-wide one back: the
    // user's own entry of that name turns it off for this user alone.
    if (!platform::EnsureFolder(places.folder))
      return Fail("cannot create the folder " + places.folder + ": " + std::strerror(errno));
    std::string error;
    if (!platform::ReplaceFileAtomically(places.entry, HiddenEntryText(), &error))
      return Fail("cannot write " + places.entry + ": " + error);
    Say("autostart is off: " + places.entry + " keeps the system-wide entry " + *system +
        " from starting it");
    return 0;
  }
  if (unlink(places.entry.c_str()) != 0) {
    if (errno == ENOENT) {
      Say("autostart is off: there was no " + places.entry);
      return 0;
    }
    return Fail("cannot remove " + places.entry + ": " + std::strerror(errno));
  }
  Say("autostart is off: removed " + places.entry);
  return 0;
}

int ShowStatus(const Places& places) {
  const EntryState user = ReadEntry(places.entry);
  if (user.exists && !user.readable) return Fail("cannot read " + places.entry);
  if (user.exists && !user.enabled) {
    Say("autostart is off: " + places.entry + " turns it off (" + user.offBecause + ")");
    return 0;
  }
  if (user.exists) {
    if (!places.exec.empty() && user.exec == places.exec)
      Say("autostart is on: " + places.entry + " starts " + places.program +
          " --start when you log in");
    else
      Say("autostart is on, for another program: " + places.entry + " starts '" + user.exec +
          "' when you log in (quorvanectl autostart on makes it start " + places.program + ")");
    return 0;
  }
  if (const std::optional<std::string> system = EnabledSystemEntry()) {
    Say("autostart is on: the system-wide entry " + *system + " starts it when you log in");
    return 0;
  }
  Say("autostart is off: there is no " + places.entry);
  return 0;
}

}  // namespace

int RunAutostart(int argc, char** argv) {
  if (WantsHelp(argc, argv, kUsage)) return 0;
  if (argc != 1)
    return UsageError(argc == 0 ? "say on, off or status" : "too many arguments", kUsage);
  const std::string_view what = argv[0];
  if (what != "on" && what != "off" && what != "status")
    return UsageError(("unknown choice '" + std::string(what) + "': say on, off or status").c_str(),
                      kUsage);
  Places places;
  if (!FindPlaces(&places)) return 1;
  if (what == "on") return TurnOn(places);
  if (what == "off") return TurnOff(places);
  return ShowStatus(places);
}

}  // namespace cli
