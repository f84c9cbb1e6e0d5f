// What `quorvanectl doctor` looks at and what it makes of it: the keyboards
// the system shows, whether this user may open them, the udev rule that lets
// them, the simulated keyboards, the program folder, what the device
// service sees and the lock that keeps programs apart on the keyboard. Every place it looks is a
// parameter, so a test can lay out a whole system in a folder of its own.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "device/keyboard_lock_place.h"

namespace cli {

// How udev treats a folder of rules.
enum class RulesPlace {
  kSystem,   // where packages put rules: /usr/lib/udev/rules.d, /lib/udev/rules.d
  kLocal,    // the administrator's: /etc/udev/rules.d
  kRuntime,  // /run/udev/rules.d: emptied when the computer restarts
  kNotRead,  // not read by every udev: /usr/local/lib/udev/rules.d
};

struct RulesFolder {
  std::string path;
  RulesPlace place;
};

struct DoctorPaths {
  std::string sysfs = "/sys";
  std::string dev = "/dev";
  // In the order of preference: of two copies of the rule, the earlier one
  // is the one to keep.
  std::vector<RulesFolder> rulesFolders;
  std::string programFolder;
  std::string simFolder;
  // 0 when this user may open the device file for reading and writing, else
  // the error; access(R_OK | W_OK) when empty.
  std::function<int(const std::string&)> openCheck;
  // Run by root, who may open any device file: what a user may open is not
  // known then.
  bool asRoot = false;
  // Where the keyboard lock may be.
  device::LockFolders lockFolders;
};

// The real system's places, the running program's folder and the watched
// folder of simulated keyboards.
DoctorPaths DefaultDoctorPaths();

// What loading the device service gave.
struct ServiceProbe {
  bool loaded = false;
  std::string problem;  // why it did not load
  int deviceCount = 0;
};

enum class FindingStatus { kOk, kNote, kProblem };

struct Finding {
  std::string topic;  // "keyboard", "rule", "simulated", "program", "service", "lock"
  FindingStatus status = FindingStatus::kOk;
  std::string text;
  // What to do, in order: commands to run and the steps between them.
  std::vector<std::string> steps;
};

// The keyboard lock as a script wants it.
struct DoctorLock {
  std::string path;    // empty when no folder will do
  std::string state;   // "free", "held" or "unusable"
  std::string holder;  // "quorvanectl, process 42 of user alice"; empty when not shown
};

struct DoctorReport {
  std::vector<Finding> findings;
  DoctorLock lock;
  bool usable = false;
  std::optional<int> deviceCount;  // empty when the service did not load
  std::string verdict;
};

DoctorReport Diagnose(const DoctorPaths& paths, const ServiceProbe& service);

// One finding a line with its marker, its steps indented below it, and the
// verdict last.
std::string DoctorText(const DoctorReport& report);
// The same as one JSON object.
std::string DoctorJson(const DoctorReport& report);

inline constexpr const char* kRuleFileName = "60-quorvane.rules";
// The rule's one line: hidraw nodes of the keyboard go to the user at the
// computer.
std::string UdevRuleLine();

// A word a shell takes as it is: quoted when it holds anything but the
// characters of ordinary paths.
std::string ShellQuote(const std::string& word);

}  // namespace cli
