// A HidrawSystem for tests: a made-up sysfs tree of USB keyboards (USB
// device, interfaces, hid devices with their report descriptors, hidraw
// nodes), a udev monitor the test feeds, a clock the test moves, and hidraw
// files whose input, writes, refusals and failures the test controls.
//
// Each open file is backed by a pipe, so the backend can poll it: a byte
// per queued input report, and the write end closed when the device goes
// (the read end then reports POLLHUP, as a hidraw file of a departed device
// does).
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "service/hidraw_system.h"

namespace hidrawtest {

struct FakeInterface {
  std::string node;  // "hidraw3": the device is /dev/hidraw3
  std::vector<uint8_t> descriptor;
  bool hasDescriptor = true;  // false: report_descriptor can't be read
  bool initialized = true;    // false: udev hasn't finished with the node
};

struct FakeUsbKeyboard {
  std::string port;    // USB path, e.g. "1-2"
  std::string serial;  // empty: the device has none
  uint16_t vendor = 0x0C45;
  uint16_t product = 0x5004;
  // false: the hid devices have no HID_ID; the ids come from the USB device.
  bool hidIdProperty = true;
  std::vector<FakeInterface> interfaces;
};

struct FeatureRequest {
  bool get = false;  // HIDIOCGFEATURE, else HIDIOCSFEATURE
  std::size_t size = 0;
  std::vector<uint8_t> bytes;  // as handed in
};

class FakeHidrawSystem final : public corvial::HidrawSystem {
 public:
  FakeHidrawSystem();
  ~FakeHidrawSystem() override;

  // The sysfs tree. With `announce`, the monitor (when open) hears "add" for
  // each node in the keyboard's order, or "remove" for each node.
  void Plug(const FakeUsbKeyboard& keyboard, bool announce = true);
  // One more interface of a plugged keyboard.
  void AddInterface(const std::string& port, const FakeInterface& interface, bool announce = true);
  // Every open file of the keyboard's nodes hangs up.
  void Unplug(const std::string& port, bool announce = true);
  // A udev event for a node of the tree; "add" also marks it initialized.
  void Announce(const std::string& action, const std::string& node);
  // The monitor's next `times` receives say events were lost.
  void LoseEvents(int times = 1);

  // Files, by node name ("hidraw3").
  void RefuseOpens(const std::string& node, int times, int error = EACCES);
  // Queued on every open file of the node.
  void Input(const std::string& node, std::vector<uint8_t> report);
  // The write after `writes` more successful ones fails with `error`; with
  // `unplug` the keyboard is pulled out at that moment.
  void FailWrite(const std::string& node, int writes, int error, bool unplug);
  void SetFeatureReply(const std::string& node, std::vector<uint8_t> reply);
  std::vector<std::vector<uint8_t>> Written(const std::string& node);
  std::vector<FeatureRequest> FeatureRequests(const std::string& node);
  int Opens(const std::string& node);        // attempts, refused ones included
  int ReportsRead(const std::string& node);  // input reports taken by Read
  std::size_t QueuedInput(const std::string& node);

  void Advance(std::chrono::milliseconds step);

  // corvial::HidrawSystem
  bool OpenMonitor() override;
  void CloseMonitor() override;
  int MonitorFd() const override;
  corvial::MonitorResult ReceiveEvent(corvial::UdevEvent& event) override;
  std::vector<std::string> EnumerateHidraw() override;
  std::optional<corvial::UdevRecord> Device(const std::string& syspath) override;
  std::vector<corvial::UdevRecord> Ancestors(const std::string& syspath) override;
  std::optional<std::string> Attribute(const std::string& syspath,
                                       const std::string& name) override;
  std::optional<std::vector<uint8_t>> ReadSysFile(const std::string& path,
                                                  std::size_t limit) override;
  std::chrono::steady_clock::time_point Now() override;
  int Open(const std::string& path, int flags) override;
  ssize_t Read(int fd, void* buffer, std::size_t size) override;
  ssize_t Write(int fd, const void* data, std::size_t size) override;
  int Ioctl(int fd, unsigned long request, void* argument) override;
  void Close(int fd) override;

 private:
  struct Entry {
    corvial::UdevRecord record;
    std::string parent;  // syspath, empty at the top
    std::map<std::string, std::string> attributes;
  };
  struct NodeState {
    int refusals = 0;
    int refusalError = EACCES;
    int opens = 0;
    int reportsRead = 0;
    int failAfter = -1;  // successful writes left before the failure
    int failError = 0;
    bool failUnplugs = false;
    std::vector<std::vector<uint8_t>> written;
    std::vector<FeatureRequest> features;
    std::vector<uint8_t> featureReply;
  };
  struct OpenFile {
    std::string node;
    int writeEnd = -1;
    bool gone = false;
    std::deque<std::vector<uint8_t>> input;
  };

  void AddInterfaceLocked(const std::string& port, const FakeInterface& wanted, bool announce);
  void UnplugLocked(const std::string& port, bool announce);
  void QueueEventLocked(const std::string& action, const corvial::UdevRecord& record);
  const Entry* NodeEntryLocked(const std::string& node) const;

  mutable std::mutex mutex_;
  std::map<std::string, Entry> tree_;  // by syspath
  std::map<std::string, std::vector<uint8_t>> files_;
  std::map<std::string, FakeUsbKeyboard> plugged_;  // by port; interfaces added so far
  std::map<std::string, std::string> portOfNode_;
  std::map<std::string, NodeState> nodes_;
  std::map<int, OpenFile> open_;
  int hidCounter_ = 0;

  bool monitorOpen_ = false;
  int monitorRead_ = -1;
  int monitorWrite_ = -1;
  std::deque<corvial::UdevEvent> events_;
  int lost_ = 0;

  std::chrono::steady_clock::time_point now_;
};

}  // namespace hidrawtest
