// quorvanectl doctor: its findings on whole systems laid out in a folder
// (sysfs, /dev, the udev rule folders, the program folder and the simulated
// keyboards), and the command run as a user runs it.
#include "cli/doctor.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "device/keyboard_lock.h"
#include "tests/support/sim_process.h"

namespace {

namespace fs = std::filesystem;
using cli::Diagnose;
using cli::DoctorPaths;
using cli::DoctorReport;
using cli::Finding;
using cli::FindingStatus;
using cli::RulesPlace;
using cli::ServiceProbe;

// The USB controller's folder, taken relative to the fake root. PlugUsb and AddNode both build
// their device folders under it, and AddNode writes its PCI part "0000:00:14.0" again into
// HID_PHYS, so the two must change together.
constexpr const char* kUsbFolder = "/sys/devices/pci0000:00/0000:00:14.0/usb1";

// A computer in a folder: everything the doctor looks at, under one root.
class FakeSystem {
 public:
  // Points every path in DoctorPaths under the temporary folder and builds the bare skeleton the
  // doctor walks: the sysfs class and bus folders, /dev, the shared lock folders and a complete
  // program folder. The rule folders are not made here; Write makes them when a test puts a rule
  // in one. Each test then adds or removes pieces to set up its case.
  FakeSystem() {
    paths.sysfs = root() + "/sys";
    paths.dev = root() + "/dev";
    // Each rule folder is tagged with how udev treats it. /usr/local/lib is tagged kNotRead, which
    // the tests use to get the "folder not every udev reads" findings.
    paths.rulesFolders = {
        {root() + "/usr/lib/udev/rules.d", RulesPlace::kSystem},
        {root() + "/lib/udev/rules.d", RulesPlace::kSystem},
        {root() + "/etc/udev/rules.d", RulesPlace::kLocal},
        {root() + "/run/udev/rules.d", RulesPlace::kRuntime},
        {root() + "/usr/local/lib/udev/rules.d", RulesPlace::kNotRead},
    };
    // The shipped rule of an installed tree is written beside this folder, in
    // /opt/quorvane/lib/udev/rules.d, by the test that expects its copy to be installed.
    paths.programFolder = root() + "/opt/quorvane/lib/quorvane";
    // Simulated keyboards are folders in here (see AddSimulated), and the same folder serves below
    // as the simulated keyboards' lock folder.
    paths.simFolder = root() + "/run/user/1000/corvial";
    // The tests may run as root, who may open anything: which device files
    // this user may not open is the fake system's to say.
    paths.openCheck = [this](const std::string& path) { return denied.count(path) ? EACCES : 0; };
    // With asRoot false, the keyboard findings describe this user's access.
    // RootIsToldToAskAsTheUser turns it on to get the note instead.
    paths.asRoot = false;
    // The candidate folders for the shared lock. The "no shared lock folder" case removes
    // /run/lock and expects the lock in /tmp.
    paths.lockFolders.shared = {root() + "/run/lock", root() + "/tmp"};
    paths.lockFolders.simulator = paths.simFolder;
    // The "no folder at all" case clears this, together with removing both shared folders, to
    // leave no place for the lock.
    paths.lockFolders.runtime = root() + "/run/user/1000/quorvane";
    for (const std::string& shared : paths.lockFolders.shared) {
      fs::create_directories(shared);
      // Mode 1777 with the sticky bit, as a real /tmp or /run/lock has.
      fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    }
    // Empty hidraw and USB listings, so "nothing connected" shows up as an empty folder rather
    // than a missing one.
    fs::create_directories(paths.sysfs + "/class/hidraw");
    fs::create_directories(paths.sysfs + "/bus/usb/devices");
    fs::create_directories(paths.dev);
    // The library, the five language files the expected text counts ("the 5 language files"), the
    // skin and the help page, each holding "x". BrokenInstallation deletes three of them.
    for (const char* file : {"libCorvial.so", "Lang0409.ini", "Lang0804.ini", "Lang0404.ini",
                             "Lang040C.ini", "Lang0407.ini", "Skins/Main.ini", "Help/index.html"})
      Write(paths.programFolder + "/" + file, "x");
  }

  // Every path the doctor is given, and every path the tests build, starts with this. Rooted
  // strips it back out.
  const std::string& root() const { return folder.path(); }

  // Makes any missing parent folders first, then truncates or creates the file. Empty content
  // gives an empty file, as the /dev nodes and simulated device files are.
  static void Write(const std::string& path, const std::string& content) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << content;
  }
  // std::filesystem::create_symlink throws if `link` already exists, so each link may be made only
  // once per system.
  static void Link(const std::string& target, const std::string& link) {
    fs::create_directories(fs::path(link).parent_path());
    fs::create_symlink(target, link);
  }

  // A USB device at bus position `usb` ("1-2").
  std::string PlugUsb(const std::string& usb, unsigned product = 0x5004) {
    // The device folder, for example <root>/sys/devices/pci0000:00/0000:00:14.0/usb1/1-2 for usb
    // "1-2".
    const std::string device = root() + kUsbFolder + "/" + usb;
    char id[8];
    // Four lower-case hex digits and a newline, as sysfs shows them: 0x5005 gives "5005\n". Six
    // bytes with the terminator fit the 8-byte buffer.
    std::snprintf(id, sizeof id, "%04x\n", product);
    Write(device + "/idVendor", "0c45\n");
    Write(device + "/idProduct", id);
    // The doctor names a device by this text when it has no hidraw nodes, as the "USB device
    // without hidraw nodes" case expects.
    Write(device + "/product", "USB Keyboard\n");
    // sysfs lists each USB device under bus/usb/devices as a link to its real folder.
    Link(device, paths.sysfs + "/bus/usb/devices/" + usb);
    return device;
  }
  // hidrawN on interface `interface` of the USB device at `usb`.
  void AddNode(const std::string& usb, int interface, int n, const std::string& name,
               unsigned product = 0x5004, bool deviceFile = true) {
    // The interface folder is "<usb>:1.<interface>", and the HID folder below it takes `n` after
    // "000". For example, usb "1-2", interface 1 and n 1 give .../1-2/1-2:1.1/0003:0C45:5004.0001.
    // The id part of this name stays fixed whatever `product` is.
    const std::string hid = root() + kUsbFolder + "/" + usb + "/" + usb + ":1." +
                            std::to_string(interface) + "/0003:0C45:5004.000" + std::to_string(n);
    char hidId[40];
    // The product goes into HID_ID as eight upper-case hex digits: 0x5005 gives
    // "0003:00000C45:00005005". That is 22 characters plus the terminator, well inside 40.
    std::snprintf(hidId, sizeof hidId, "0003:00000C45:%08X", product);
    // HID_PHYS ties the node back to its USB position and interface, for example
    // "usb-0000:00:14.0-1-2/input0". The name is written as given, so escape bytes in it reach the
    // doctor unchanged.
    Write(hid + "/uevent", "DRIVER=hid-generic\nHID_ID=" + std::string(hidId) +
                               "\nHID_NAME=" + name + "\nHID_PHYS=usb-0000:00:14.0-" + usb +
                               "/input" + std::to_string(interface) + "\n");
    const std::string node = "hidraw" + std::to_string(n);
    const std::string nodeFolder = hid + "/hidraw/" + node;
    // Minor number n and DEVNAME hidrawN, as the kernel reports them for a hidraw node.
    Write(nodeFolder + "/uevent",
          "MAJOR=240\nMINOR=" + std::to_string(n) + "\nDEVNAME=" + node + "\n");
    // As in sysfs, the node folder's device link points to the HID interface folder. That link is
    // the path from a node up to its USB device.
    Link(hid, nodeFolder + "/device");
    // The class listing the doctor starts from holds one link per node.
    Link(nodeFolder, paths.sysfs + "/class/hidraw/" + node);
    // Passing deviceFile false leaves the node in sysfs but not in /dev; this is how the "a device
    // file is missing" case is built.
    if (deviceFile) Write(paths.dev + "/" + node, "");
  }
  // A keyboard with its three interfaces.
  void PlugKeyboard(const std::string& usb, int firstNode) {
    PlugUsb(usb);
    // Interfaces 0, 1 and 2 get nodes firstNode to firstNode+2, all with the same name. firstNode
    // 0 gives hidraw0, hidraw1 and hidraw2.
    for (int i = 0; i < 3; ++i) AddNode(usb, i, firstNode + i, "SONiX Gaming Keyboard");
  }
  // Only the /dev path is recorded; the node need not exist. openCheck then reports EACCES for it.
  void Deny(int n) { denied.insert(paths.dev + "/hidraw" + std::to_string(n)); }
  void AddSimulated(const std::string& name) {
    // A simulated keyboard is a folder holding an empty "device" file.
    // SimulatedKeyboardsAreListedAsSuch expects a folder without that file to be left out.
    Write(paths.simFolder + "/" + name + "/device", "");
  }
  // `folder` is taken relative to the root, for example "/etc/udev/rules.d".
  std::string Rules(const char* folder) const { return root() + folder + "/60-quorvane.rules"; }

  // The probe always says the service loaded, and deviceCount 0 means the service sees no
  // keyboard. BrokenInstallation builds its own probe to say it did not load.
  DoctorReport Run(int deviceCount = 0) const {
    ServiceProbe service;
    service.loaded = true;
    service.deviceCount = deviceCount;
    return Diagnose(paths, service);
  }
  // The text with the root taken out, so it reads as on a real system.
  std::string Text(const DoctorReport& report) const { return Rooted(cli::DoctorText(report)); }
  // Searches again from the start after each cut, so every copy of the root is removed. An
  // absolute path such as <root>/dev/hidraw0 becomes /dev/hidraw0, and an empty string stays
  // empty.
  std::string Rooted(std::string text) const {
    for (std::size_t at; (at = text.find(root())) != std::string::npos;)
      text.replace(at, root().size(), "");
    return text;
  }
  // Keeps the report's order and the findings' status. Only the text and the steps are rooted, on
  // copies, so the report itself is untouched.
  std::vector<Finding> About(const DoctorReport& report, const std::string& topic) const {
    std::vector<Finding> found;
    for (Finding finding : report.findings) {
      if (finding.topic != topic) continue;
      finding.text = Rooted(finding.text);
      for (std::string& step : finding.steps) step = Rooted(step);
      found.push_back(finding);
    }
    return found;
  }

  // Declared first, so the folder outlives `paths`. The constructor body may use root() because
  // every member is built before the body runs.
  testsupport::TempFolder folder;
  DoctorPaths paths;
  std::set<std::string> denied;
};

// The exact rule the expected steps echo. Texts are compared byte for byte, and the JSON test
// checks the same rule with its quotes escaped.
const std::string kRule =
    R"(SUBSYSTEM=="hidraw", ATTRS{idVendor}=="0c45", ATTRS{idProduct}=="5004", TAG+="uaccess")";

// A bare system, and a service seeing no keyboard. The whole text and the verdict are checked,
// finding by finding, in order.
TEST(DoctorTest, NothingConnected) {
  FakeSystem system;
  const DoctorReport report = system.Run();
  EXPECT_FALSE(report.usable);
  EXPECT_EQ(
      system.Text(report),
      "[problem] no keyboard is connected: plug it in\n"
      "[note]    no udev rule for the keyboard (60-quorvane.rules) is installed; a real "
      "keyboard needs it, install it with\n"
      "            echo '" +
          kRule +
          "' | sudo tee /etc/udev/rules.d/60-quorvane.rules > /dev/null\n"
          "            sudo udevadm control --reload-rules\n"
          "[note]    no simulated keyboards in /run/user/1000/corvial\n"
          "[ok]      the program folder /opt/quorvane/lib/quorvane holds libCorvial.so, the 5 "
          "language files, Skins/Main.ini and Help/index.html\n"
          "[problem] the device service sees no keyboard\n"
          "[ok]      the keyboard lock /run/lock/quorvane-0c45-5004.lock is free (made when a "
          "program first uses the keyboard)\n"
          "Verdict: not ready: no keyboard is connected; plug it in\n");
}

// All three nodes are closed, and a rule sits in the installed tree. The expected steps install
// that shipped copy instead of echoing the rule text.
TEST(DoctorTest, KeyboardThisUserMayNotOpenGetsTheRuleThatCameWithTheProgram) {
  FakeSystem system;
  system.PlugKeyboard("1-2", 0);
  system.Deny(0);
  system.Deny(1);
  system.Deny(2);
  // An installed tree: the program in lib/quorvane/, the rule in lib/udev/rules.d/.
  system.Write(system.root() + "/opt/quorvane/lib/udev/rules.d/60-quorvane.rules", kRule + "\n");
  const DoctorReport report = system.Run();
  EXPECT_FALSE(report.usable);
  EXPECT_EQ(
      system.Text(report),
      "[problem] keyboard \"SONiX Gaming Keyboard\" on USB 1-2: this user may not read and "
      "write /dev/hidraw0, /dev/hidraw1 and /dev/hidraw2\n"
      "            sudo install -m 644 /opt/quorvane/lib/udev/rules.d/60-quorvane.rules "
      "/etc/udev/rules.d/60-quorvane.rules\n"
      "            sudo udevadm control --reload-rules\n"
      "            sudo udevadm trigger --subsystem-match=hidraw\n"
      "            then unplug the keyboard and plug it in again\n"
      "[problem] no udev rule for the keyboard (60-quorvane.rules) is installed (the "
      "commands above install it)\n"
      "[note]    no simulated keyboards in /run/user/1000/corvial\n"
      "[ok]      the program folder /opt/quorvane/lib/quorvane holds libCorvial.so, the 5 language "
      "files, Skins/Main.ini and Help/index.html\n"
      "[problem] the device service sees no keyboard\n"
      "[ok]      the keyboard lock /run/lock/quorvane-0c45-5004.lock is free (made when a "
      "program first uses the keyboard)\n"
      "Verdict: not ready: this user may not open the keyboard; run the commands above\n");
}

TEST(DoctorTest, WhatIsWrongWithARealKeyboard) {
  struct Case {
    const char* name;
    std::function<void(FakeSystem&)> arrange;
    FindingStatus status;
    std::string text;
    std::vector<std::string> steps;
  };
  // The prefix of every finding about the plugged keyboard. The "USB device without hidraw nodes"
  // case has no HID name, so its text does not use it.
  const std::string label = "keyboard \"SONiX Gaming Keyboard\" on USB 1-2: ";
  const std::vector<Case> cases = {
      {"may open every node",
       [](FakeSystem& s) { s.PlugKeyboard("1-2", 0); },
       FindingStatus::kOk,
       label + "this user may read and write /dev/hidraw0, /dev/hidraw1 and /dev/hidraw2",
       {}},
      {"USB device without hidraw nodes",
       [](FakeSystem& s) { s.PlugUsb("1-2"); },
       FindingStatus::kProblem,
       "keyboard \"USB Keyboard\" on USB 1-2 is connected, but the system made no hidraw device "
       "for it: unplug it and plug it in again (if that does not help, the kernel's hidraw "
       "support is missing)",
       {}},
      {"a device file is missing",
       [](FakeSystem& s) {
         // hidraw0 is complete; hidraw1 is in sysfs but has no /dev file; there is no third
         // interface. Only hidraw1 is named in the expected finding.
         s.PlugUsb("1-2");
         s.AddNode("1-2", 0, 0, "SONiX Gaming Keyboard");
         s.AddNode("1-2", 1, 1, "SONiX Gaming Keyboard", 0x5004, false);
       },
       FindingStatus::kProblem,
       label + "/dev/hidraw1 does not exist (the system has not made the device file: is udev "
               "running?)",
       {"then unplug the keyboard and plug it in again"}},
      {"rule installed, node still closed",
       [](FakeSystem& s) {
         // The rule is already in /etc, so the expected steps reload and trigger rather than
         // install, and end with the remark about logins over the network.
         s.PlugKeyboard("1-2", 0);
         s.Deny(2);
         s.Write(s.Rules("/etc/udev/rules.d"), kRule);
       },
       FindingStatus::kProblem,
       label + "this user may not read and write /dev/hidraw2",
       {"sudo udevadm control --reload-rules", "sudo udevadm trigger --subsystem-match=hidraw",
        "then unplug the keyboard and plug it in again",
        "if it still fails: the rule gives the keyboard only to the user logged in at this "
        "computer's own screen, not to a login over the network"}},
      {"the only copy of the rule in a folder not every udev reads",
       [](FakeSystem& s) {
         // The only copy is in the kNotRead folder, so the steps begin by installing it into
         // /etc/udev/rules.d.
         s.PlugKeyboard("1-2", 0);
         s.Deny(0);
         s.Write(s.Rules("/usr/local/lib/udev/rules.d"), kRule);
       },
       FindingStatus::kProblem,
       label + "this user may not read and write /dev/hidraw0",
       {"sudo install -m 644 /usr/local/lib/udev/rules.d/60-quorvane.rules "
        "/etc/udev/rules.d/60-quorvane.rules",
        "sudo udevadm control --reload-rules", "sudo udevadm trigger --subsystem-match=hidraw",
        "then unplug the keyboard and plug it in again"}},
  };
  // A fresh system for each case. Exactly one keyboard finding is expected whatever the case;
  // status, text and steps are all compared.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSystem system;
    c.arrange(system);
    const std::vector<Finding> found = system.About(system.Run(), "keyboard");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].status, c.status);
    EXPECT_EQ(found[0].text, c.text);
    EXPECT_EQ(found[0].steps, c.steps);
  }
}

// Root may open any device file, so the check says nothing about the user.
TEST(DoctorTest, RootIsToldToAskAsTheUser) {
  // Turned on before any keyboard is plugged in, so both runs below see the doctor as run by root.
  FakeSystem system;
  system.paths.asRoot = true;
  EXPECT_EQ(system.About(system.Run(), "keyboard").size(), 1u);  // no keyboard: nothing to say
  system.PlugKeyboard("1-2", 0);
  // With a keyboard and the service seeing it, two keyboard findings are expected. Only the
  // second, the note, is checked.
  const std::vector<Finding> found = system.About(system.Run(1), "keyboard");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[1].status, FindingStatus::kNote);
  EXPECT_EQ(found[1].text,
            "run as root, who may open any device file: run quorvanectl doctor as the user who "
            "uses the keyboard to see what that user may open");
}

// Two keyboards and a device of another product, with their nodes numbered out of bus order. Each
// keyboard is expected in one finding with its own nodes.
TEST(DoctorTest, NodesAreGroupedByTheirUsbDevice) {
  FakeSystem system;
  system.PlugUsb("1-2");
  system.PlugUsb("3-1");
  // Expected to be left out: found.size() is 2 for the three USB devices.
  system.PlugUsb("1-4", 0x5005);  // the maker's other product
  // Numbered as they were plugged in, across both keyboards; a name from
  // the device that would clear the screen.
  system.AddNode("1-2", 0, 2, "Left");
  system.AddNode("3-1", 0, 3, "Right\x1b[2J");
  // A second node on 1-2, numbered 10. The expected text lists hidraw2 before hidraw10, where a
  // plain string sort would put hidraw10 first.
  system.AddNode("1-2", 1, 10, "Left");
  system.AddNode("1-4", 0, 4, "Other", 0x5005);
  // Only the node of the keyboard on 3-1 is closed, so the two findings differ in whether this
  // user may open.
  system.Deny(3);
  const DoctorReport report = system.Run(1);
  const std::vector<Finding> found = system.About(report, "keyboard");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].text,
            "keyboard \"Left\" on USB 1-2: this user may read and write /dev/hidraw2 and "
            "/dev/hidraw10");
  // The finding keeps the raw escape byte; only the rendered forms below change it.
  EXPECT_EQ(found[1].text,
            "keyboard \"Right\x1b[2J\" on USB 3-1: this user may not read and write /dev/hidraw3");
  const std::string text = system.Text(report);
  EXPECT_EQ(text.find('\x1b'), std::string::npos);
  EXPECT_NE(text.find("keyboard \"Right\\x1b[2J\" on USB 3-1"), std::string::npos);
  EXPECT_NE(cli::DoctorJson(report).find(R"(keyboard \"Right\u001b[2J\" on USB 3-1)"),
            std::string::npos);
}

// The keyboard is plugged in and hidraw0 is denied for every case, so the rule matters. Each case
// checks only the "rule" findings, each with its own steps.
TEST(DoctorTest, WhereTheRuleIsInstalled) {
  struct Case {
    const char* name;
    std::function<void(FakeSystem&)> arrange;
    // Each rule finding: its status and text.
    std::vector<std::pair<FindingStatus, std::string>> findings;
    std::vector<std::vector<std::string>> steps;
  };
  // Returns an arrange function that writes kRule into `folder` under `name`. The default name is
  // the one udev reads.
  const auto write = [](const char* folder, const char* name = "60-quorvane.rules") {
    return [folder, name](FakeSystem& s) { s.Write(s.root() + folder + "/" + name, kRule); };
  };
  const std::vector<Case> cases = {
      {"in /etc",
       write("/etc/udev/rules.d"),
       {{FindingStatus::kOk, "the udev rule is installed: /etc/udev/rules.d/60-quorvane.rules"}},
       {{}}},
      {"/lib is /usr/lib: one file seen twice",
       [](FakeSystem& s) {
         // fs::remove returns false without throwing when the folder is absent. Replacing
         // /lib/udev/rules.d by a link to /usr/lib makes one file reachable under two folders, and
         // one finding with the /usr/lib path is expected.
         fs::remove(s.root() + "/lib/udev/rules.d");
         s.Write(s.Rules("/usr/lib/udev/rules.d"), kRule);
         s.Link(s.root() + "/usr/lib/udev/rules.d", s.root() + "/lib/udev/rules.d");
       },
       {{FindingStatus::kOk,
         "the udev rule is installed: /usr/lib/udev/rules.d/60-quorvane.rules"}},
       {{}}},
      {"installed twice: the packaged copy stays",
       [](FakeSystem& s) {
         // A copy in /etc and one in /lib. The expected finding keeps the /lib copy and removes
         // the one in /etc.
         s.Write(s.Rules("/etc/udev/rules.d"), kRule);
         s.Write(s.root() + "/lib/udev/rules.d/60-quorvane.rules", kRule);
       },
       {{FindingStatus::kProblem,
         "the udev rule is installed twice: /lib/udev/rules.d/60-quorvane.rules and "
         "/etc/udev/rules.d/60-quorvane.rules; keep /lib/udev/rules.d/60-quorvane.rules and "
         "remove /etc/udev/rules.d/60-quorvane.rules"}},
       {{"sudo rm /etc/udev/rules.d/60-quorvane.rules", "sudo udevadm control --reload-rules"}}},
      {"in a folder not every udev reads",
       write("/usr/local/lib/udev/rules.d"),
       {{FindingStatus::kProblem,
         "the udev rule /usr/local/lib/udev/rules.d/60-quorvane.rules is in a folder not every "
         "udev reads (/usr/local/lib/udev/rules.d): copy it to /etc/udev/rules.d (the commands "
         "above do)"}},
       {{}}},
      {"in a folder not every udev reads, while this user may open the keyboard",
       [](FakeSystem& s) {
         // Runs after the loop's Deny(0), so this undoes it and the user may open the keyboard.
         // The finding then loses "(the commands above do)" and carries its own install steps.
         s.denied.clear();
         s.Write(s.Rules("/usr/local/lib/udev/rules.d"), kRule);
       },
       {{FindingStatus::kProblem,
         "the udev rule /usr/local/lib/udev/rules.d/60-quorvane.rules is in a folder not every "
         "udev reads (/usr/local/lib/udev/rules.d): copy it to /etc/udev/rules.d"}},
       {{"sudo install -m 644 /usr/local/lib/udev/rules.d/60-quorvane.rules "
         "/etc/udev/rules.d/60-quorvane.rules",
         "sudo udevadm control --reload-rules", "sudo udevadm trigger --subsystem-match=hidraw"}}},
      {"that copy beside one every udev reads",
       [](FakeSystem& s) {
         // The copy udev reads counts, and the kNotRead copy only gets a note.
         s.Write(s.Rules("/usr/local/lib/udev/rules.d"), kRule);
         s.Write(s.Rules("/etc/udev/rules.d"), kRule);
       },
       {{FindingStatus::kOk, "the udev rule is installed: /etc/udev/rules.d/60-quorvane.rules"},
        {FindingStatus::kNote,
         "/usr/local/lib/udev/rules.d/60-quorvane.rules is in a folder not every udev reads "
         "(/usr/local/lib/udev/rules.d); /etc/udev/rules.d/60-quorvane.rules is the rule that "
         "counts"}},
       {{}, {}}},
      {"only in /run",
       write("/run/udev/rules.d"),
       {{FindingStatus::kNote,
         "the udev rule /run/udev/rules.d/60-quorvane.rules is lost when the computer restarts: "
         "install it in /etc/udev/rules.d"}},
       {{"sudo install -m 644 /run/udev/rules.d/60-quorvane.rules "
         "/etc/udev/rules.d/60-quorvane.rules"}}},
      {"a name udev does not read",
       write("/etc/udev/rules.d", "60-quorvane.rule"),
       {{FindingStatus::kProblem,
         "no udev rule for the keyboard (60-quorvane.rules) is installed (the commands above "
         "install it)"},
        {FindingStatus::kProblem,
         "/etc/udev/rules.d/60-quorvane.rule is not read by udev (its name does not end in "
         ".rules): rename it"}},
       {{},
        {"sudo mv /etc/udev/rules.d/60-quorvane.rule /etc/udev/rules.d/60-quorvane.rules",
         "sudo udevadm control --reload-rules", "sudo udevadm trigger --subsystem-match=hidraw"}}},
      {"a leftover beside the rule, and a link that switches it off",
       [](FakeSystem& s) {
         // A leftover with an extra suffix beside the packaged rule, and an /etc link to /dev/null
         // under the rule's own name. Three findings are expected, in this order.
         s.Write(s.Rules("/usr/lib/udev/rules.d"), kRule);
         s.Write(s.root() + "/usr/lib/udev/rules.d/60-quorvane.rules.dpkg-old", kRule);
         s.Link("/dev/null", s.Rules("/etc/udev/rules.d"));
       },
       {{FindingStatus::kOk, "the udev rule is installed: /usr/lib/udev/rules.d/60-quorvane.rules"},
        {FindingStatus::kNote,
         "/usr/lib/udev/rules.d/60-quorvane.rules.dpkg-old is not read by udev (its name does "
         "not end in .rules); you may remove it"},
        {FindingStatus::kProblem,
         "/etc/udev/rules.d/60-quorvane.rules links to /dev/null, which switches off the rule "
         "of that name: remove it"}},
       {{},
        {"sudo rm /usr/lib/udev/rules.d/60-quorvane.rules.dpkg-old"},
        {"sudo rm /etc/udev/rules.d/60-quorvane.rules", "sudo udevadm control --reload-rules"}}},
  };
  // Every case starts from the same keyboard with hidraw0 closed; c.arrange runs after that and
  // may change it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSystem system;
    // A keyboard this user may not open: the rule matters.
    system.PlugKeyboard("1-2", 0);
    system.Deny(0);
    c.arrange(system);
    const std::vector<Finding> found = system.About(system.Run(), "rule");
    ASSERT_EQ(found.size(), c.findings.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].status, c.findings[i].first);
      EXPECT_EQ(found[i].text, c.findings[i].second);
      // c.steps has one entry per expected finding; a finding without steps has an empty entry.
      EXPECT_EQ(found[i].steps, c.steps[i]);
    }
  }
}

// Only simulated keyboards: the result is usable while the service answers, and not usable once it
// sees none.
TEST(DoctorTest, SimulatedKeyboardsAreListedAsSuch) {
  FakeSystem system;
  // Added as kbd2 and then kbd, but the expected text names them as "kbd and kbd2". The dotted
  // folder and the folder without a device file are left out.
  system.AddSimulated("kbd2");
  system.AddSimulated("kbd");
  system.AddSimulated(".kbd3");                                    // skipped by the service too
  fs::create_directories(system.paths.simFolder + "/unfinished");  // no device file yet
  // A count of 2 matches the two folders listed, and makes the report usable without a real
  // keyboard.
  DoctorReport report = system.Run(2);
  EXPECT_TRUE(report.usable);
  EXPECT_EQ(
      system.Text(report),
      "[note]    no real keyboard is connected: plug it in to use it\n"
      "[note]    no udev rule for the keyboard (60-quorvane.rules) is installed; a real "
      "keyboard needs it, install it with\n"
      "            echo '" +
          kRule +
          "' | sudo tee /etc/udev/rules.d/60-quorvane.rules > /dev/null\n"
          "            sudo udevadm control --reload-rules\n"
          "[ok]      simulated keyboards kbd and kbd2 in /run/user/1000/corvial (simulated, "
          "not real keyboards)\n"
          "[ok]      the program folder /opt/quorvane/lib/quorvane holds libCorvial.so, the 5 "
          "language files, Skins/Main.ini and Help/index.html\n"
          "[ok]      the device service sees 2 keyboards\n"
          "[ok]      the simulated keyboards' lock /run/user/1000/corvial/quorvane-0c45-5004.lock "
          "is free (made when a program first uses the keyboard)\n"
          "Verdict: ready: the device service sees 2 keyboards\n");

  // The folders are there but nothing answers in them.
  report = system.Run(0);
  // The same folders with a service seeing 0 keyboards: one "simulated" problem, and a verdict
  // naming the simulated keyboards.
  EXPECT_FALSE(report.usable);
  const std::vector<Finding> simulated = system.About(report, "simulated");
  ASSERT_EQ(simulated.size(), 1u);
  EXPECT_EQ(simulated[0].status, FindingStatus::kProblem);
  EXPECT_NE(simulated[0].text.find("has probably ended; start it again"), std::string::npos);
  EXPECT_EQ(report.verdict, "not ready: the simulated keyboards do not answer");
}

// Three program files are missing and the service fails to load. The test needs one finding
// listing all the missing files, a finding quoting the load error, and a verdict to reinstall.
TEST(DoctorTest, BrokenInstallation) {
  FakeSystem system;
  system.AddSimulated("kbd");
  fs::remove(system.paths.programFolder + "/Lang0407.ini");
  fs::remove(system.paths.programFolder + "/Help/index.html");
  fs::remove(system.paths.programFolder + "/libCorvial.so");
  // A probe left not loaded, with the loader's message, handed straight to Diagnose instead of
  // going through Run.
  ServiceProbe service;
  service.problem = "libCorvial.so: cannot open shared object file: No such file or directory";
  const DoctorReport report = Diagnose(system.paths, service);
  EXPECT_FALSE(report.usable);
  // No service means no count, which the JSON writes as null.
  EXPECT_FALSE(report.deviceCount.has_value());
  const std::string text = system.Text(report);
  EXPECT_NE(text.find("[problem] libCorvial.so, Lang0407.ini and Help/index.html are missing "
                      "from the program folder /opt/quorvane/lib/quorvane: reinstall Quorvane\n"),
            std::string::npos)
      << text;
  EXPECT_NE(
      text.find("[problem] the device service /opt/quorvane/lib/quorvane/libCorvial.so cannot be "
                "loaded (libCorvial.so: cannot open shared object file: No such file or "
                "directory): reinstall Quorvane\n"),
      std::string::npos)
      << text;
  // Without the service nobody can say whether the keyboard answers.
  EXPECT_NE(text.find("[note]    simulated keyboard kbd in"), std::string::npos) << text;
  EXPECT_EQ(report.verdict, "not ready: the device service cannot be loaded; reinstall Quorvane");
  const std::string json = cli::DoctorJson(report);
  // rfind with position 0 tests whether the JSON begins with this text.
  EXPECT_EQ(json.rfind("{\"usable\":false,\"device_count\":null,\"findings\":[", 0), 0u) << json;
}

// One closed node. The JSON's first finding must match the text finding, steps included, and the
// object count must match the report.
TEST(DoctorTest, JsonHoldsTheSameFindings) {
  FakeSystem system;
  system.PlugKeyboard("1-2", 0);
  system.Deny(1);
  const DoctorReport report = system.Run();
  // Rooted, so the expected paths read as on a real system.
  const std::string json = system.Rooted(cli::DoctorJson(report));
  EXPECT_EQ(
      json.rfind("{\"usable\":false,\"device_count\":0,\"findings\":[{\"topic\":\"keyboard\","
                 "\"status\":\"problem\",\"text\":\"keyboard \\\"SONiX Gaming Keyboard\\\" on "
                 "USB 1-2: this user may not read and write /dev/hidraw1\",\"steps\":[\"echo "
                 "'SUBSYSTEM==\\\"hidraw\\\", ATTRS{idVendor}==\\\"0c45\\\", "
                 "ATTRS{idProduct}==\\\"5004\\\", TAG+=\\\"uaccess\\\"' | sudo tee "
                 "/etc/udev/rules.d/60-quorvane.rules > /dev/null\",",
                 0),
      0u)
      << json;
  // Each search restarts one past the last match, counting every "{\"topic\":" object once.
  std::size_t objects = 0;
  for (std::size_t at = 0; (at = json.find("{\"topic\":", at)) != std::string::npos; ++at)
    ++objects;
  EXPECT_EQ(objects, report.findings.size());
  // The lock object and the verdict come after the findings array, and the output ends with a
  // newline.
  EXPECT_NE(json.find("],\"lock\":{\"path\":\"/run/lock/quorvane-0c45-5004.lock\",\"state\":"
                      "\"free\",\"holder\":null},\"verdict\":\"not ready: this user may not open "
                      "the keyboard; run the commands above\"}\n"),
            std::string::npos)
      << json;
}

// Each case checks the "lock" findings, the steps of the last one, and the lock's path, state and
// holder in the report.
TEST(DoctorTest, WhereTheKeyboardLockIsAndWhatIsInItsWay) {
  struct Case {
    const char* name;
    std::function<void(FakeSystem&)> arrange;
    std::vector<std::pair<FindingStatus, std::string>> findings;
    std::vector<std::string> steps;  // of the last finding
    cli::DoctorLock lock;
  };
  // Both paths are given rooted, as Rooted makes them.
  const std::string shared = "/run/lock/quorvane-0c45-5004.lock";
  const std::string simulated = "/run/user/1000/corvial/quorvane-0c45-5004.lock";
  const std::vector<Case> cases = {
      {"made before",
       [&](FakeSystem& s) { s.Write(s.root() + shared, ""); },
       {{FindingStatus::kOk, "the keyboard lock " + shared + " is free"}},
       {},
       {shared, "free", ""}},
      {"no shared lock folder",
       [](FakeSystem& s) { fs::remove(s.root() + "/run/lock"); },
       {{FindingStatus::kNote,
         "/run/lock is missing, so the keyboard lock is in /tmp: programs in other sessions may "
         "not see it"},
        {FindingStatus::kOk,
         "the keyboard lock /tmp/quorvane-0c45-5004.lock is free (made when a program first "
         "uses the keyboard)"}},
       {},
       {"/tmp/quorvane-0c45-5004.lock", "free", ""}},
      {"no folder at all",
       [](FakeSystem& s) {
         // With /run/lock and /tmp gone and no runtime folder, no folder is left for the lock. The
         // expected lock then has an empty path and the state "unusable".
         fs::remove(s.root() + "/run/lock");
         fs::remove(s.root() + "/tmp");
         s.paths.lockFolders.runtime.clear();
       },
       {{FindingStatus::kProblem,
         "programs cannot be kept off the keyboard: no folder will do for its lock: /run/lock is "
         "missing; /tmp is missing, and there is no runtime folder"}},
       {},
       {"", "unusable", ""}},
      {"something else in the simulated keyboards' lock's place",
       [&](FakeSystem& s) {
         s.AddSimulated("kbd");
         // A FIFO stands where the lock file belongs. ASSERT_EQ returns only from this lambda, so
         // a failed mkfifo still lets the case run and fail its checks.
         ASSERT_EQ(mkfifo((s.root() + simulated).c_str(), 0644), 0);
       },
       {{FindingStatus::kProblem, "the simulated keyboards' lock " + simulated +
                                      " cannot be used (it is not a regular file), so programs "
                                      "cannot keep each other off the keyboard: remove it"}},
       {"rm " + simulated},
       {simulated, "unusable", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSystem system;
    c.arrange(system);
    const DoctorReport report = system.Run();
    const std::vector<Finding> found = system.About(report, "lock");
    ASSERT_EQ(found.size(), c.findings.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].status, c.findings[i].first);
      EXPECT_EQ(found[i].text, c.findings[i].second);
    }
    // Only the last finding's steps are checked. Every case lists at least one finding, and the
    // size check above makes `back()` valid.
    EXPECT_EQ(found.back().steps, c.steps);
    // Rooted, so an empty path stays empty and a real one loses the temporary root.
    EXPECT_EQ(system.Rooted(report.lock.path), c.lock.path);
    EXPECT_EQ(report.lock.state, c.lock.state);
    EXPECT_EQ(report.lock.holder, c.lock.holder);
  }
}

// The command itself, run in the build's program folder against a real
// simulated keyboard.
class DoctorCliTest : public ::testing::Test {
 protected:
  // Runs the built quorvanectl with "doctor" and the options. The only environment entry given to
  // RunProgram is CORVIAL_SIM_DIR, pointing at this test's folder.
  testsupport::RunResult Doctor(const std::vector<std::string>& options = {}) const {
    std::vector<std::string> arguments = {testsupport::ProgramPath("quorvanectl"), "doctor"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return testsupport::RunProgram(arguments, {"CORVIAL_SIM_DIR=" + SimFolder()});
  }
  std::string SimFolder() const { return folder.path() + "/sim"; }

  testsupport::TempFolder folder;
};

TEST_F(DoctorCliTest, UsableWithASimulatedKeyboard) {
  // The simulator lives as long as this local does, so it answers through both doctor runs below.
  testsupport::SimProcess sim(SimFolder(), "kbd", folder.path() + "/kbd.state");
  auto run = Doctor();
  // Exit status 0 when the report is usable.
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("[ok]      simulated keyboard kbd in " + SimFolder() +
                         " (simulated, not a real keyboard)\n"),
            std::string::npos)
      << run.out;
  // The folder holding the built quorvanectl is the program folder the doctor checks.
  const std::string programFolder =
      fs::path(testsupport::ProgramPath("quorvanectl")).parent_path().string();
#ifdef QUORVANE_WITHOUT_SKIN
  // A build without the windows draws no skin, and the doctor says so.
  EXPECT_NE(run.out.find("[problem] Skins/Main.ini is missing from the program folder " +
                         programFolder + ":"),
            std::string::npos)
      << run.out;
#else
  EXPECT_NE(run.out.find("[ok]      the program folder " + programFolder + " holds"),
            std::string::npos)
      << run.out;
#endif
  EXPECT_NE(run.out.find("[ok]      the device service sees 1 keyboard\n"), std::string::npos);
  EXPECT_NE(run.out.find("\nVerdict: ready: the device service sees 1 keyboard"),
            std::string::npos);

  // --json keeps status 0, and the output starts with the usable flag and the count.
  run = Doctor({"--json"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.rfind("{\"usable\":true,\"device_count\":1,\"findings\":[", 0), 0u) << run.out;
}

// Another program, of whatever session, holds the keyboard: the doctor says
// which.
TEST_F(DoctorCliTest, NamesTheLockAndItsHolder) {
  // This test process itself takes the simulated keyboards' lock, so the doctor, as a separate
  // process, must name this process as its holder.
  testsupport::SimProcess sim(SimFolder(), "kbd", folder.path() + "/kbd.state");
  const std::string path = SimFolder() + "/quorvane-0c45-5004.lock";
  device::KeyboardLock lock(path);
  // kHeld means the lock was acquired by this process.
  ASSERT_EQ(lock.Acquire(), device::KeyboardLock::Result::kHeld);
  std::string program;
  std::getline(std::ifstream("/proc/self/comm"), program);
  // The expected holder: the process name from /proc/self/comm, the pid and the user name of the
  // effective uid.
  const std::string holder = program + ", process " + std::to_string(getpid()) + " of user " +
                             getpwuid(geteuid())->pw_name;

  auto run = Doctor();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("[note]    the simulated keyboards' lock " + path + " is held by " +
                         holder + ": other programs wait until it has finished\n"),
            std::string::npos)
      << run.out;
  run = Doctor({"--json"});
  EXPECT_NE(run.out.find("\"lock\":{\"path\":\"" + path + "\",\"state\":\"held\",\"holder\":\"" +
                         holder + "\"}"),
            std::string::npos)
      << run.out;

  // Once the lock is released, its file exists, so the expected text lacks the "(made when ...)"
  // remark.
  lock.Release();
  EXPECT_NE(Doctor().out.find("[ok]      the simulated keyboards' lock " + path + " is free\n"),
            std::string::npos);
}

// No simulator and no real keyboard: exit status 1. An unknown option such as --yaml gives status
// 2.
TEST_F(DoctorCliTest, NoKeyboardFailsAndSaysWhy) {
  const auto run = Doctor();
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("[problem] the device service sees no keyboard\n"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("\nVerdict: not ready: "), std::string::npos) << run.out;
  EXPECT_EQ(Doctor({"--yaml"}).status, 2);
}

}  // namespace
