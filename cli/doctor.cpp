/*
 * Examines why the keyboard might not be usable on Linux and turns each check into a finding: a
 * topic, a status, a text and the shell steps that fix it. Diagnose scans the USB devices and
 * hidraw nodes in sysfs, the udev rule folders, the simulated-keyboard folder, the program folder
 * and the service probe, then the lock. From what it finds, it derives a one-line verdict.
 * Keyboard findings are added before the rule findings because the rule texts refer to "the
 * commands above". Every folder comes from DoctorPaths, so the scan reads whatever sysfs, /dev and
 * rules trees those paths name; DoctorText and DoctorJson render the report.
 */
#include "cli/doctor.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "cli/doctor_lock.h"
#include "cli/json_text.h"
#include "cli/terminal_text.h"
#include "device/device_service.h"
#include "device/device_units.h"
#include "platform/file_io.h"
#include "platform/program_folder.h"
#include "platform/utf16.h"
#include "service/sim_watch_dir.h"
#include "settings/language_table.h"

namespace cli {
namespace {

// Every install command and message places the rule under this folder.
constexpr const char* kRulesTarget = "/etc/udev/rules.d";
constexpr const char* kReloadRules = "sudo udevadm control --reload-rules";
constexpr const char* kTrigger = "sudo udevadm trigger --subsystem-match=hidraw";
constexpr const char* kReplug = "then unplug the keyboard and plug it in again";
constexpr const char* kReinstall = "reinstall Quorvane";

std::string InstalledRulePath() {
  return std::string(kRulesTarget) + "/" + kRuleFileName;
}

// ---------------------------------------------------------------- file system

// The names in a folder, sorted; none when it cannot be read.
std::vector<std::string> ListFolder(const std::string& path) {
  std::vector<std::string> names;
  DIR* dir = opendir(path.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
      names.emplace_back(entry->d_name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

// realpath with a null buffer allocates the result, which is freed here; any failure, such as a
// dangling link, gives an empty string.
std::string RealPath(const std::string& path) {
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return {};
  std::string result(resolved);
  std::free(resolved);
  return result;
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A failed read gives "", which UeventValue and HexEquals treat as no match.
std::string ReadSmallFile(const std::string& path) {
  std::string content;
  if (platform::ReadWholeFile(path, &content) != platform::ReadStatus::kOk) content.clear();
  return content;
}

bool IsRegularFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// ------------------------------------------------------------------- parsing

std::string Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

// The value of "KEY=value" in a uevent file.
std::string UeventValue(const std::string& uevent, std::string_view key) {
  std::size_t at = 0;
  while (at < uevent.size()) {
    std::size_t end = uevent.find('\n', at);
    if (end == std::string::npos) end = uevent.size();
    const std::string_view line(uevent.data() + at, end - at);
    if (line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == '=')
      return Trim(line.substr(key.size() + 1));
    at = end + 1;
  }
  return {};
}

// After trimming, 1 to 8 hex digits are read, so both "1a2b\n" and "00001A2B" equal 0x1A2B; a
// longer value or any other character compares unequal instead of being partly parsed.
bool HexEquals(std::string_view text, unsigned long wanted) {
  const std::string trimmed = Trim(text);
  if (trimmed.empty() || trimmed.size() > 8 ||
      !std::all_of(trimmed.begin(), trimmed.end(),
                   [](unsigned char c) { return std::isxdigit(c); }))
    return false;
  return std::strtoul(trimmed.c_str(), nullptr, 16) == wanted;
}

// HID_ID=0003:00000C45:00005004: bus, vendor, product.
bool IsKeyboardHidId(const std::string& hidId) {
  const std::size_t first = hidId.find(':');
  const std::size_t second = first == std::string::npos ? first : hidId.find(':', first + 1);
  if (second == std::string::npos) return false;
  return HexEquals(std::string_view(hidId).substr(first + 1, second - first - 1),
                   device::kVendorId) &&
         HexEquals(std::string_view(hidId).substr(second + 1), device::kProductId);
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// {a} gives "a", {a, b} gives "a and b", {a, b, c} gives "a, b and c"; an empty list gives "".
std::string JoinNames(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
    text += names[i];
  }
  return text;
}

// A count of 1 takes the singular, any other count (0 included) the plural: "1 keyboard", "0
// keyboards".
std::string Plural(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// ------------------------------------------------------------ real keyboards

struct NodeState {
  std::string path;
  // Holds the errno from stat or from the open check.
  int error = 0;  // 0: this user may open it
  // Set only when stat fails with ENOENT or ENOTDIR; it takes precedence over how the errno would
  // otherwise be classed.
  bool missing = false;
};

// One keyboard on the USB bus, with the hidraw nodes the system made for its
// interfaces.
struct RealKeyboard {
  std::string key;      // the USB device's folder in sysfs
  std::string usbName;  // its bus position, "1-2"
  std::string name;
  std::vector<NodeState> nodes;
};

// hidraw2 before hidraw10.
bool NodeNameLess(const std::string& a, const std::string& b) {
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}

// A node that cannot be stat'ed keeps stat's errno. An existing node is checked with openCheck
// when one is set, or else with access for read and write, which answers for the process's real
// user ID.
NodeState CheckNode(const DoctorPaths& paths, const std::string& path) {
  NodeState node;
  node.path = path;
  struct stat info;
  if (stat(path.c_str(), &info) != 0) {
    node.error = errno;
    node.missing = errno == ENOENT || errno == ENOTDIR;
    return node;
  }
  if (paths.openCheck)
    node.error = paths.openCheck(path);
  else
    node.error = access(path.c_str(), R_OK | W_OK) == 0 ? 0 : errno;
  return node;
}

// Each keyboard is keyed by the resolved sysfs folder of its USB device, so a device found in the
// USB scan and again through a hidraw node becomes one entry that carries its nodes.
std::vector<RealKeyboard> FindRealKeyboards(const DoctorPaths& paths) {
  std::vector<RealKeyboard> keyboards;
  // The reference returned is used only until the next call, because push_back may move the
  // elements.
  const auto keyboardAt = [&keyboards](const std::string& key,
                                       const std::string& usbName) -> RealKeyboard& {
    for (RealKeyboard& keyboard : keyboards)
      if (keyboard.key == key) return keyboard;
    keyboards.push_back({key, usbName, "", {}});
    return keyboards.back();
  };

  // The USB devices themselves: a keyboard shows here even when the system
  // made no hidraw node for it.
  const std::string usbFolder = paths.sysfs + "/bus/usb/devices";
  for (const std::string& name : ListFolder(usbFolder)) {
    const std::string entry = usbFolder + "/" + name;
    if (!HexEquals(ReadSmallFile(entry + "/idVendor"), device::kVendorId) ||
        !HexEquals(ReadSmallFile(entry + "/idProduct"), device::kProductId))
      continue;
    const std::string real = RealPath(entry);
    // When realpath fails, the unresolved entry path serves as the key.
    RealKeyboard& keyboard = keyboardAt(real.empty() ? entry : real, name);
    // The product name is taken only when no name is set yet; a HID_NAME found later overrides it.
    if (keyboard.name.empty()) keyboard.name = Trim(ReadSmallFile(entry + "/product"));
  }

  // Its hidraw nodes: the HID device sits on a USB interface, which sits on
  // the USB device.
  const std::string hidrawFolder = paths.sysfs + "/class/hidraw";
  std::vector<std::string> names = ListFolder(hidrawFolder);
  // The names are sorted again after ListFolder's plain text sort, so that a keyboard's nodes are
  // listed hidraw2 before hidraw10.
  std::sort(names.begin(), names.end(), NodeNameLess);
  for (const std::string& name : names) {
    const std::string entry = hidrawFolder + "/" + name;
    const std::string uevent = ReadSmallFile(entry + "/device/uevent");
    if (!IsKeyboardHidId(UeventValue(uevent, "HID_ID"))) continue;
    const std::string hidDevice = RealPath(entry + "/device");
    // Two folders up from the HID device, past the USB interface, is the USB device. If the path
    // cannot be resolved, the hidraw entry becomes its own keyboard with no USB name.
    const std::string usbDevice =
        hidDevice.empty() ? std::string() : platform::FolderOf(platform::FolderOf(hidDevice));
    RealKeyboard& keyboard =
        usbDevice.empty() ? keyboardAt(entry, "") : keyboardAt(usbDevice, BaseName(usbDevice));
    if (const std::string hidName = UeventValue(uevent, "HID_NAME"); !hidName.empty())
      keyboard.name = hidName;
    std::string devName = UeventValue(ReadSmallFile(entry + "/uevent"), "DEVNAME");
    // DEVNAME gives the node's path under /dev; when it is missing or contains "..", the sysfs
    // name is used instead, which keeps the path inside paths.dev.
    if (devName.empty() || devName.find("..") != std::string::npos) devName = name;
    keyboard.nodes.push_back(CheckNode(paths, paths.dev + "/" + devName));
  }
  // Keyboards without a USB name have an empty usbName and so sort first.
  std::sort(keyboards.begin(), keyboards.end(),
            [](const RealKeyboard& a, const RealKeyboard& b) { return a.usbName < b.usbName; });
  return keyboards;
}

// For example: keyboard "<name>" on USB 1-2; each part is left out when it is empty.
std::string KeyboardLabel(const RealKeyboard& keyboard) {
  std::string label = "keyboard";
  if (!keyboard.name.empty()) label += " \"" + keyboard.name + "\"";
  if (!keyboard.usbName.empty()) label += " on USB " + keyboard.usbName;
  return label;
}

// --------------------------------------------------------------- udev rules

struct RuleFile {
  std::string path;
  std::string folder;
  RulesPlace place = RulesPlace::kLocal;
  // The index in rulesFolders; a lower value means a folder preferred when copies are compared.
  std::size_t order = 0;  // of its folder in the preference
  bool regular = false;
  bool namedRules = false;  // udev reads only names ending in ".rules"
  std::string target;       // where a file that is not regular leads
};

// A file is considered when its lower-cased name contains the program's name; folders are visited
// in preference order, so order grows through the list.
std::vector<RuleFile> FindRuleFiles(const DoctorPaths& paths) {
  std::vector<RuleFile> files;
  std::vector<std::pair<dev_t, ino_t>> seen;
  for (std::size_t order = 0; order < paths.rulesFolders.size(); ++order) {
    const RulesFolder& folder = paths.rulesFolders[order];
    for (const std::string& name : ListFolder(folder.path)) {
      if (Lower(name).find("quorvane") == std::string::npos) continue;
      RuleFile file;
      file.path = folder.path + "/" + name;
      file.folder = folder.path;
      file.place = folder.place;
      file.order = order;
      file.namedRules = EndsWith(name, ".rules");
      struct stat info;
      if (stat(file.path.c_str(), &info) == 0) {
        // One file seen through two folders (/lib and /usr/lib on a merged
        // /usr, or a link to the other copy) counts once.
        const std::pair<dev_t, ino_t> id(info.st_dev, info.st_ino);
        // A file that stat cannot reach is not de-duplicated and stays as not regular, with a
        // target from realpath that is empty for a dangling link.
        if (std::find(seen.begin(), seen.end(), id) != seen.end()) continue;
        seen.push_back(id);
        file.regular = S_ISREG(info.st_mode);
      }
      // The target is needed only to tell a link to /dev/null, which masks a rule, from other
      // non-regular files.
      if (!file.regular) file.target = RealPath(file.path);
      files.push_back(std::move(file));
    }
  }
  return files;
}

// A copy of the rule to install: the one the installed program keeps, else
// one lying in a folder not every udev reads; empty when there is none.
std::string RuleSource(const DoctorPaths& paths, const std::vector<RuleFile>& files) {
  // The program folder's own copy is preferred, then one in a lib/udev/rules.d two levels above
  // it, resolved so that the command shows the real file. Failing both, a .rules file from a
  // folder that udev does not read is used.
  if (!paths.programFolder.empty()) {
    for (const std::string& candidate :
         {paths.programFolder + "/" + kRuleFileName,
          paths.programFolder + "/../../lib/udev/rules.d/" + kRuleFileName}) {
      if (IsRegularFile(candidate)) {
        const std::string real = RealPath(candidate);
        return real.empty() ? candidate : real;
      }
    }
  }
  for (const RuleFile& file : files)
    if (file.regular && file.namedRules && file.place == RulesPlace::kNotRead) return file.path;
  return {};
}

// With a source the command copies it with mode 644; without one, it writes the line from
// UdevRuleLine through sudo tee.
std::string InstallCommand(const std::string& source) {
  if (!source.empty())
    return "sudo install -m 644 " + ShellQuote(source) + " " + InstalledRulePath();
  // No copy at hand: the rule's line itself.
  return "echo " + ShellQuote(UdevRuleLine()) + " | sudo tee " + InstalledRulePath() +
         " > /dev/null";
}

// ------------------------------------------------------------------ findings

class Findings {
 public:
  // Findings keep the order in which they are added, which is the order they are printed in; Take
  // is called once, at the end.
  void Add(const char* topic, FindingStatus status, std::string text,
           std::vector<std::string> steps = {}) {
    list_.push_back({topic, status, std::move(text), std::move(steps)});
  }
  void Add(std::vector<Finding> more) {
    for (Finding& finding : more) list_.push_back(std::move(finding));
  }
  std::vector<Finding> Take() { return std::move(list_); }

 private:
  std::vector<Finding> list_;
};

struct KeyboardSummary {
  std::size_t connected = 0;
  bool denied = false;       // a node this user may not open
  bool withoutNode = false;  // a USB device with no hidraw node
};

// Each keyboard yields one finding. Its nodes are sorted into usable, missing, denied (EACCES,
// EPERM, EROFS) and broken. Denied nodes bring steps: reload, trigger and replug when a rule is
// already in effect, or install first when none is. Missing nodes only bring a replug step, and
// broken nodes bring no steps.
KeyboardSummary CheckRealKeyboards(const DoctorPaths& paths, bool ruleInEffect,
                                   const std::string& ruleSource, bool simulatedPresent,
                                   Findings& findings) {
  KeyboardSummary summary;
  const std::vector<RealKeyboard> keyboards = FindRealKeyboards(paths);
  summary.connected = keyboards.size();
  if (keyboards.empty()) {
    // When a simulated keyboard exists, the absence of a real one is only a note.
    if (simulatedPresent)
      findings.Add("keyboard", FindingStatus::kNote,
                   "no real keyboard is connected: plug it in to use it");
    else
      findings.Add("keyboard", FindingStatus::kProblem, "no keyboard is connected: plug it in");
    return summary;
  }
  for (const RealKeyboard& keyboard : keyboards) {
    const std::string label = KeyboardLabel(keyboard);
    if (keyboard.nodes.empty()) {
      summary.withoutNode = true;
      findings.Add("keyboard", FindingStatus::kProblem,
                   label + " is connected, but the system made no hidraw device for it: " +
                       "unplug it and plug it in again (if that does not help, the kernel's " +
                       "hidraw support is missing)");
      continue;
    }
    std::vector<std::string> usable, denied, missing, broken;
    for (const NodeState& node : keyboard.nodes) {
      if (node.error == 0)
        usable.push_back(node.path);
      else if (node.missing)
        missing.push_back(node.path);
      else if (node.error == EACCES || node.error == EPERM || node.error == EROFS)
        denied.push_back(node.path);
      else
        broken.push_back(node.path + " (" + std::strerror(node.error) + ")");
    }
    if (denied.empty() && missing.empty() && broken.empty()) {
      findings.Add("keyboard", FindingStatus::kOk,
                   label + ": this user may read and write " + JoinNames(usable));
      continue;
    }
    std::vector<std::string> parts;
    if (!denied.empty()) parts.push_back("this user may not read and write " + JoinNames(denied));
    if (!missing.empty())
      parts.push_back(JoinNames(missing) + (missing.size() == 1 ? " does" : " do") +
                      " not exist (the system has not made the device file: is udev running?)");
    if (!broken.empty()) parts.push_back("cannot check " + JoinNames(broken));
    std::string text = label + ": ";
    // The parts are joined with "; ", so a keyboard with both denied and missing nodes reads
    // "label: this user may not …; /dev/x does not exist …".
    for (std::size_t i = 0; i < parts.size(); ++i) text += (i > 0 ? "; " : "") + parts[i];
    std::vector<std::string> steps;
    if (!denied.empty()) {
      summary.denied = true;
      if (ruleInEffect) {
        steps = {kReloadRules, kTrigger, kReplug,
                 "if it still fails: the rule gives the keyboard only to the user logged in at "
                 "this computer's own screen, not to a login over the network"};
      } else {
        steps = {InstallCommand(ruleSource), kReloadRules, kTrigger, kReplug};
      }
    } else if (!missing.empty()) {
      steps = {kReplug};
    }
    findings.Add("keyboard", FindingStatus::kProblem, text, steps);
  }
  // Run as root, access allows almost any node, so an ok finding above may not hold for the user
  // who uses the keyboard.
  if (paths.asRoot)
    findings.Add("keyboard", FindingStatus::kNote,
                 "run as root, who may open any device file: run quorvanectl doctor as the user "
                 "who uses the keyboard to see what that user may open");
  return summary;
}

// The findings about the copies of the rule.
void CheckRules(const std::vector<RuleFile>& files, const std::string& ruleSource,
                bool keyboardDenied, bool keyboardConnected, Findings& findings) {
  // The copies udev reads, the one to keep first: in the earliest folder,
  // under its own name.
  std::vector<const RuleFile*> copies;
  // This is the same test Diagnose uses for ruleInEffect: a regular file, named .rules, in a
  // folder that udev reads.
  for (const RuleFile& file : files)
    if (file.regular && file.namedRules && file.place != RulesPlace::kNotRead)
      copies.push_back(&file);
  // The sort is first by folder order, then by whether the name differs from kRuleFileName. An
  // earlier folder wins even over an exact name: a renamed copy in order 0 is kept over an exact
  // one in order 2. The stable sort keeps ListFolder's order for ties.
  std::stable_sort(copies.begin(), copies.end(), [](const RuleFile* a, const RuleFile* b) {
    return std::make_pair(a->order, BaseName(a->path) != kRuleFileName) <
           std::make_pair(b->order, BaseName(b->path) != kRuleFileName);
  });
  const RuleFile* kept = copies.empty() ? nullptr : copies.front();
  const std::string install = InstallCommand(ruleSource);

  if (kept == nullptr) {
    const auto misplaced = std::find_if(files.begin(), files.end(), [](const RuleFile& f) {
      return f.regular && f.namedRules && f.place == RulesPlace::kNotRead;
    });
    const bool onlyMisplaced = misplaced != files.end();
    const std::string text =
        onlyMisplaced
            ? "the udev rule " + misplaced->path + " is in a folder not every udev reads (" +
                  misplaced->folder + "): copy it to " + kRulesTarget
            : std::string("no udev rule for the keyboard (") + kRuleFileName + ") is installed";
    // When the keyboard is denied, the keyboard finding already lists the install steps, so none
    // are repeated here.
    if (keyboardDenied)
      findings.Add(
          "rule", FindingStatus::kProblem,
          text + (onlyMisplaced ? " (the commands above do)" : " (the commands above install it)"));
    else if (onlyMisplaced)
      findings.Add("rule", FindingStatus::kProblem, text, {install, kReloadRules, kTrigger});
    else if (keyboardConnected)
      findings.Add("rule", FindingStatus::kNote,
                   text + "; this user may open the keyboard without it");
    else
      findings.Add("rule", FindingStatus::kNote,
                   text + "; a real keyboard needs it, install it with", {install, kReloadRules});
  } else if (copies.size() > 1) {
    std::vector<std::string> all, removed, steps;
    for (const RuleFile* copy : copies) {
      all.push_back(copy->path);
      if (copy != kept) {
        removed.push_back(copy->path);
        steps.push_back("sudo rm " + ShellQuote(copy->path));
      }
    }
    steps.push_back(kReloadRules);
    findings.Add("rule", FindingStatus::kProblem,
                 std::string("the udev rule is installed ") +
                     (copies.size() == 2 ? "twice" : Plural(copies.size(), "time", "times")) +
                     ": " + JoinNames(all) + "; keep " + kept->path + " and remove " +
                     JoinNames(removed),
                 steps);
  } else if (kept->place == RulesPlace::kRuntime) {
    findings.Add("rule", FindingStatus::kNote,
                 "the udev rule " + kept->path +
                     " is lost when the computer restarts: install it in " + kRulesTarget,
                 {"sudo install -m 644 " + ShellQuote(kept->path) + " " + InstalledRulePath()});
  } else {
    findings.Add("rule", FindingStatus::kOk, "the udev rule is installed: " + kept->path);
  }

  // This second pass covers every file again, including those ranked above, to report what the
  // first pass leaves out.
  for (const RuleFile& file : files) {
    if (file.regular && file.namedRules) {
      // A copy only some udev versions read does no harm beside one they
      // all read (which counts where both are read).
      if (file.place == RulesPlace::kNotRead && kept != nullptr)
        findings.Add("rule", FindingStatus::kNote,
                     file.path + " is in a folder not every udev reads (" + file.folder + "); " +
                         kept->path + " is the rule that counts");
      continue;
    }
    if (!file.regular) {
      // A masking link is told apart by its resolved target being /dev/null.
      const bool mask = file.target == "/dev/null";
      findings.Add("rule", FindingStatus::kProblem,
                   file.path +
                       (mask ? " links to /dev/null, which switches off the rule of that name"
                             : " is not a rule file (not a regular file)") +
                       ": remove it",
                   {"sudo rm " + ShellQuote(file.path), kReloadRules});
    } else if (kept != nullptr) {
      findings.Add("rule", FindingStatus::kNote,
                   file.path + " is not read by udev (its name does not end in .rules); " +
                       "you may remove it",
                   {"sudo rm " + ShellQuote(file.path)});
    } else {
      findings.Add(
          "rule", FindingStatus::kProblem,
          file.path + " is not read by udev (its name does not end in .rules): " + "rename it",
          {"sudo mv " + ShellQuote(file.path) + " " + InstalledRulePath(), kReloadRules, kTrigger});
    }
  }
}

// An entry counts as a simulated keyboard when its name does not start with '.' and it holds a
// regular file named device; ListFolder never yields an empty name.
std::vector<std::string> FindSimulatedKeyboards(const std::string& folder) {
  std::vector<std::string> names;
  if (folder.empty()) return names;
  for (const std::string& name : ListFolder(folder))
    if (name[0] != '.' && IsRegularFile(folder + "/" + name + "/device")) names.push_back(name);
  return names;
}

void CheckSimulated(const DoctorPaths& paths, const std::vector<std::string>& names,
                    const ServiceProbe& service, Findings& findings) {
  if (names.empty()) {
    findings.Add("simulated", FindingStatus::kNote, "no simulated keyboards in " + paths.simFolder);
    return;
  }
  std::string text = (names.size() == 1 ? "simulated keyboard " : "simulated keyboards ") +
                     JoinNames(names) + " in " + paths.simFolder +
                     (names.size() == 1 ? " (simulated, not a real keyboard)"
                                        : " (simulated, not real keyboards)");
  // The folder lists keyboards but the loaded service counts none, so the simulator is taken to
  // have stopped; with the service not loaded, a note is enough, since CheckService reports that
  // separately.
  if (service.loaded && service.deviceCount == 0)
    findings.Add("simulated", FindingStatus::kProblem,
                 text + ", but the device service sees none: its simulator (quorvane-simkbd) " +
                     "has probably ended; start it again");
  else
    findings.Add("simulated", service.loaded ? FindingStatus::kOk : FindingStatus::kNote, text);
}

void CheckProgramFolder(const DoctorPaths& paths, Findings& findings) {
  if (paths.programFolder.empty()) {
    findings.Add("program", FindingStatus::kProblem,
                 "cannot tell which folder the program runs from: " + std::string(kReinstall));
    return;
  }
  // The device service library, one Lang file per language id formatted as four upper-case hex
  // digits, the main skin file and the help index.
  std::vector<std::string> needed = {device::kDeviceServiceFile};
  for (int i = 0; i < settings::kLanguageCount; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Lang%04X.ini", settings::kLanguageIds[i]);
    needed.push_back(name);
  }
  needed.push_back("Skins/Main.ini");
  needed.push_back("Help/index.html");
  std::vector<std::string> missing, unreadable;
  for (const std::string& name : needed) {
    const std::string path = paths.programFolder + "/" + name;
    struct stat info;
    // Any stat failure counts the file as missing; an existing file that is not regular or cannot
    // be read counts as unreadable.
    if (stat(path.c_str(), &info) != 0)
      missing.push_back(name);
    else if (!S_ISREG(info.st_mode) || access(path.c_str(), R_OK) != 0)
      unreadable.push_back(name);
  }
  if (!missing.empty())
    findings.Add("program", FindingStatus::kProblem,
                 JoinNames(missing) + (missing.size() == 1 ? " is" : " are") +
                     " missing from the program folder " + paths.programFolder + ": " + kReinstall);
  if (!unreadable.empty())
    findings.Add("program", FindingStatus::kProblem,
                 "this user cannot read " + JoinNames(unreadable) + " in the program folder " +
                     paths.programFolder + ": " + kReinstall);
  if (missing.empty() && unreadable.empty())
    findings.Add("program", FindingStatus::kOk,
                 "the program folder " + paths.programFolder + " holds " +
                     device::kDeviceServiceFile + ", the " +
                     std::to_string(settings::kLanguageCount) +
                     " language files, Skins/Main.ini and Help/index.html");
}

void CheckService(const DoctorPaths& paths, const ServiceProbe& service, Findings& findings) {
  const std::string library = paths.programFolder + "/" + device::kDeviceServiceFile;
  if (!service.loaded)
    findings.Add("service", FindingStatus::kProblem,
                 "the device service " + library + " cannot be loaded" +
                     (service.problem.empty() ? "" : " (" + service.problem + ")") + ": " +
                     kReinstall);
  else if (service.deviceCount > 0)
    findings.Add("service", FindingStatus::kOk,
                 "the device service sees " + Plural(static_cast<std::size_t>(service.deviceCount),
                                                     "keyboard", "keyboards"));
  else
    findings.Add("service", FindingStatus::kProblem, "the device service sees no keyboard");
}

// Reached only for a value outside the three statuses.
const char* StatusName(FindingStatus status) {
  switch (status) {
    case FindingStatus::kOk:
      return "ok";
    case FindingStatus::kNote:
      return "note";
    case FindingStatus::kProblem:
      return "problem";
  }
  return "problem";
}

// JSON strings must be valid UTF-8; names from devices and folders need not be.
std::string JsonText(const std::string& text) {
  return JsonString(platform::Utf16ToUtf8(platform::Utf8ToUtf16(text)));
}

}  // namespace

// A word made only of letters, digits and /._-+=:,@% is returned as it is. Anything else is put in
// single quotes, with each ' written as '\'': "my rule" becomes 'my rule', "it's" becomes
// 'it'\''s', and an empty word becomes ''.
std::string ShellQuote(const std::string& word) {
  const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](unsigned char c) {
    return std::isalnum(c) || std::strchr("/._-+=:,@%", c) != nullptr;
  });
  if (plain) return word;
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The ids are written as lower-case hex, zero-padded to at least four digits.
std::string UdevRuleLine() {
  char line[160];
  std::snprintf(line, sizeof line,
                "SUBSYSTEM==\"hidraw\", ATTRS{idVendor}==\"%04x\", ATTRS{idProduct}==\"%04x\", "
                "TAG+=\"uaccess\"",
                static_cast<unsigned>(device::kVendorId),
                static_cast<unsigned>(device::kProductId));
  return line;
}

// The list order becomes RuleFile.order, so a copy in /usr/lib is preferred over /lib, /etc and
// /run. The /usr/local entry is only ever offered as a source to copy from. asRoot follows the
// effective user ID.
DoctorPaths DefaultDoctorPaths() {
  DoctorPaths paths;
  paths.rulesFolders = {
      {"/usr/lib/udev/rules.d", RulesPlace::kSystem},
      {"/lib/udev/rules.d", RulesPlace::kSystem},
      {"/etc/udev/rules.d", RulesPlace::kLocal},
      {"/run/udev/rules.d", RulesPlace::kRuntime},
      {"/usr/local/lib/udev/rules.d", RulesPlace::kNotRead},
  };
  paths.programFolder = platform::ProgramFolder();
  paths.simFolder = corvial::ResolveSimWatchDir();
  paths.asRoot = geteuid() == 0;
  paths.lockFolders = device::DefaultLockFolders();
  return paths;
}

DoctorReport Diagnose(const DoctorPaths& paths, const ServiceProbe& service) {
  Findings findings;
  const std::vector<RuleFile> ruleFiles = FindRuleFiles(paths);
  // This must match the filter in CheckRules, or the keyboard steps and the rule findings would
  // disagree on whether a rule is installed.
  const bool ruleInEffect = std::any_of(ruleFiles.begin(), ruleFiles.end(), [](const RuleFile& f) {
    return f.regular && f.namedRules && f.place != RulesPlace::kNotRead;
  });
  const std::string ruleSource = RuleSource(paths, ruleFiles);
  const std::vector<std::string> simulated = FindSimulatedKeyboards(paths.simFolder);

  const KeyboardSummary keyboards =
      CheckRealKeyboards(paths, ruleInEffect, ruleSource, !simulated.empty(), findings);
  CheckRules(ruleFiles, ruleSource, keyboards.denied, keyboards.connected > 0, findings);
  CheckSimulated(paths, simulated, service, findings);
  CheckProgramFolder(paths, findings);
  CheckService(paths, service, findings);
  DoctorReport report;
  findings.Add(CheckKeyboardLock(paths.lockFolders, &report.lock));
  report.findings = findings.Take();
  // deviceCount stays empty when the service did not load, which DoctorJson prints as null.
  if (service.loaded) report.deviceCount = service.deviceCount;
  report.usable = service.loaded && service.deviceCount > 0;
  // The lock's findings are counted too, because Take has already merged them in.
  const auto problems = static_cast<std::size_t>(
      std::count_if(report.findings.begin(), report.findings.end(),
                    [](const Finding& f) { return f.status == FindingStatus::kProblem; }));
  // The verdict takes the first case that applies. For example, a loaded service with 1 device and
  // 2 problem findings gives "ready: the device service sees 1 keyboard (2 problems above still to
  // fix)".
  if (report.usable) {
    report.verdict = "ready: the device service sees " +
                     Plural(static_cast<std::size_t>(service.deviceCount), "keyboard", "keyboards");
    if (problems > 0)
      report.verdict += " (" + Plural(problems, "problem", "problems") + " above still to fix)";
  } else if (!service.loaded) {
    report.verdict = "not ready: the device service cannot be loaded; reinstall Quorvane";
  } else if (keyboards.denied) {
    report.verdict = "not ready: this user may not open the keyboard; run the commands above";
  } else if (keyboards.connected > 0) {
    report.verdict = keyboards.withoutNode
                         ? "not ready: the keyboard is connected but has no hidraw device"
                         : "not ready: the keyboard is connected but the device service does "
                           "not see it";
  } else if (!simulated.empty()) {
    report.verdict = simulated.size() == 1 ? "not ready: the simulated keyboard does not answer"
                                           : "not ready: the simulated keyboards do not answer";
  } else {
    report.verdict = "not ready: no keyboard is connected; plug it in";
  }
  return report;
}

// Each marker is padded to 10 columns ("[problem]" gets one space, "[ok]" six) and steps are
// indented 12, so every line after the first sits two columns past the text.
std::string DoctorText(const DoctorReport& report) {
  std::string text;
  for (const Finding& finding : report.findings) {
    std::string marker = std::string("[") + StatusName(finding.status) + "]";
    marker.resize(10, ' ');
    text += marker + TerminalText(finding.text) + "\n";
    for (const std::string& step : finding.steps)
      text += std::string(12, ' ') + TerminalText(step) + "\n";
  }
  return text + "Verdict: " + TerminalText(report.verdict) + "\n";
}

// Topic and status go through JsonString because they are fixed text; every text that can come
// from devices or folders goes through JsonText. An empty lock path or holder becomes null, while
// the lock state is always a string.
std::string DoctorJson(const DoctorReport& report) {
  std::string json =
      std::string("{\"usable\":") + (report.usable ? "true" : "false") +
      ",\"device_count\":" + (report.deviceCount ? std::to_string(*report.deviceCount) : "null") +
      ",\"findings\":[";
  for (std::size_t i = 0; i < report.findings.size(); ++i) {
    const Finding& finding = report.findings[i];
    if (i > 0) json += ",";
    json += "{\"topic\":" + JsonString(finding.topic) +
            ",\"status\":" + JsonString(StatusName(finding.status)) +
            ",\"text\":" + JsonText(finding.text) + ",\"steps\":[";
    for (std::size_t s = 0; s < finding.steps.size(); ++s)
      json += (s > 0 ? "," : "") + JsonText(finding.steps[s]);
    json += "]}";
  }
  const auto textOrNull = [](const std::string& text) {
    return text.empty() ? std::string("null") : JsonText(text);
  };
  json += "],\"lock\":{\"path\":" + textOrNull(report.lock.path) +
          ",\"state\":" + JsonString(report.lock.state) +
          ",\"holder\":" + textOrNull(report.lock.holder) + "}";
  return json + ",\"verdict\":" + JsonText(report.verdict) + "}\n";
}

}  // namespace cli
