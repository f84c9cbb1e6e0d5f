#include "tests/service/fake_hidraw_system.h"

#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace hidrawtest {
namespace {

// The fake sysfs root; each keyboard's port name is appended to build its USB device path.
constexpr const char* kUsbRoot = "/sys/devices/pci0000:00/0000:00:14.0/usb1";

// Formats the low 16 bits as four uppercase hex digits. For example, 0x12345 becomes "2345".
std::string Hex4(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value & 0xFFFFu);
  return text;
}

// For example, vendor 0x1234 and product 0x5678 give "0003:00001234:00005678", which is 22
// characters and fits the buffer.
std::string HidId(uint16_t vendor, uint16_t product) {
  char text[32];
  std::snprintf(text, sizeof text, "0003:%08X:%08X", vendor, product);
  return text;
}

// Writes one byte so the read end becomes readable. The write's result is ignored.
void Signal(int fd) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
}

// Takes back one byte per item handed out. On an empty nonblocking pipe the read just fails, and
// that result is ignored.
void Consume(int fd) {
  char byte;
  [[maybe_unused]] const ssize_t n = ::read(fd, &byte, 1);
}

}  // namespace

// The fake clock starts at the real steady clock and afterwards moves only through Advance.
// OpenMonitor reports whether the monitor pipe was created here.
FakeHidrawSystem::FakeHidrawSystem() : now_(std::chrono::steady_clock::now()) {
  int ends[2];
  if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) == 0) {
    monitorRead_ = ends[0];
    monitorWrite_ = ends[1];
  }
}

// Closes the read end of every open fake file, plus its write end unless an unplug already closed
// it and set it to -1.
FakeHidrawSystem::~FakeHidrawSystem() {
  for (auto& [fd, file] : open_) {
    ::close(fd);
    if (file.writeEnd >= 0) ::close(file.writeEnd);
  }
  ::close(monitorRead_);
  ::close(monitorWrite_);
}

// Registers the USB device with its vendor, product and, when set, serial attributes. It then
// stores a copy of the keyboard with its interfaces cleared, so AddInterfaceLocked numbers them
// from 0 as it adds them back. Plugging a port that is already used overwrites its entries.
void FakeHidrawSystem::Plug(const FakeUsbKeyboard& keyboard, bool announce) {
  std::lock_guard lock(mutex_);
  const std::string usbPath = std::string(kUsbRoot) + "/" + keyboard.port;
  Entry usb;
  usb.record = {usbPath, keyboard.port, "usb", "usb_device", "/dev/bus/usb/001/002", true, {}};
  usb.attributes["idVendor"] = Hex4(keyboard.vendor);
  usb.attributes["idProduct"] = Hex4(keyboard.product);
  if (!keyboard.serial.empty()) usb.attributes["serial"] = keyboard.serial;
  tree_[usbPath] = usb;
  FakeUsbKeyboard& plugged = plugged_[keyboard.port] = keyboard;
  plugged.interfaces.clear();
  for (const FakeInterface& interface : keyboard.interfaces) {
    AddInterfaceLocked(keyboard.port, interface, announce);
  }
}

void FakeHidrawSystem::AddInterface(const std::string& port, const FakeInterface& interface,
                                    bool announce) {
  std::lock_guard lock(mutex_);
  AddInterfaceLocked(port, interface, announce);
}

// Names the interface from its index. For example, port "1-2" with one interface already present
// gives "1-2:1.1". The HID counter increases across the whole fake, so the first HID entry ends in
// ".0001" and names stay unique across replugs. HID_UNIQ is always set, and is empty when there is
// no serial.
void FakeHidrawSystem::AddInterfaceLocked(const std::string& port, const FakeInterface& wanted,
                                          bool announce) {
  FakeUsbKeyboard& keyboard = plugged_.at(port);
  const std::string usbPath = std::string(kUsbRoot) + "/" + port;
  const std::string interfaceName = port + ":1." + std::to_string(keyboard.interfaces.size());
  keyboard.interfaces.push_back(wanted);
  const std::string interfacePath = usbPath + "/" + interfaceName;
  Entry interface;
  interface.record = {interfacePath, interfaceName, "usb", "usb_interface", "", true, {}};
  interface.parent = usbPath;
  tree_[interfacePath] = interface;

  const std::string hidName = "0003:" + Hex4(keyboard.vendor) + ":" + Hex4(keyboard.product) + "." +
                              Hex4(static_cast<unsigned>(++hidCounter_));
  const std::string hidPath = interfacePath + "/" + hidName;
  Entry hid;
  hid.record = {hidPath, hidName, "hid", "", "", true, {}};
  if (keyboard.hidIdProperty) {
    hid.record.properties.emplace_back("HID_ID", HidId(keyboard.vendor, keyboard.product));
  }
  hid.record.properties.emplace_back("HID_UNIQ", keyboard.serial);
  hid.parent = interfacePath;
  tree_[hidPath] = hid;
  if (wanted.hasDescriptor) files_[hidPath + "/report_descriptor"] = wanted.descriptor;

  const std::string nodePath = hidPath + "/hidraw/" + wanted.node;
  Entry node;
  node.record = {nodePath,           wanted.node, "hidraw", "", "/dev/" + wanted.node,
                 wanted.initialized, {}};
  node.parent = hidPath;
  tree_[nodePath] = node;
  portOfNode_[wanted.node] = port;
  // Creates the per-node state if it is missing, and otherwise keeps its counters and scripted
  // faults across replugs.
  nodes_[wanted.node];
  if (announce) QueueEventLocked("add", node.record);
}

void FakeHidrawSystem::Unplug(const std::string& port, bool announce) {
  std::lock_guard lock(mutex_);
  UnplugLocked(port, announce);
}

// Matching "usbPath/" as a prefix keeps port "1-2" from also removing "1-20". Removed hidraw nodes
// mark their open files as gone and close the write ends. After that, Read returns EIO once the
// queued input is drained, and Write and Ioctl return ENODEV. Per-node state in nodes_ is kept.
void FakeHidrawSystem::UnplugLocked(const std::string& port, bool announce) {
  const std::string usbPath = std::string(kUsbRoot) + "/" + port;
  std::vector<corvial::UdevRecord> removed;
  for (auto it = tree_.begin(); it != tree_.end();) {
    if (it->first == usbPath || it->first.rfind(usbPath + "/", 0) == 0) {
      if (it->second.record.subsystem == "hidraw") removed.push_back(it->second.record);
      files_.erase(it->first + "/report_descriptor");
      it = tree_.erase(it);
    } else {
      ++it;
    }
  }
  for (const corvial::UdevRecord& record : removed) {
    for (auto& [fd, file] : open_) {
      if (file.node != record.sysname || file.gone) continue;
      file.gone = true;
      ::close(file.writeEnd);
      file.writeEnd = -1;
    }
    portOfNode_.erase(record.sysname);
    if (announce) QueueEventLocked("remove", record);
  }
  plugged_.erase(port);
}

// Sends an event again for nodes that already exist. An "add" first marks the node initialized, so
// a node plugged uninitialized becomes ready when announced. Unknown nodes produce nothing.
void FakeHidrawSystem::Announce(const std::string& action, const std::string& node) {
  std::lock_guard lock(mutex_);
  for (auto& [path, entry] : tree_) {
    if (entry.record.subsystem != "hidraw" || entry.record.sysname != node) continue;
    if (action == "add") entry.record.initialized = true;
    QueueEventLocked(action, entry.record);
  }
}

// Each lost event adds one byte to the monitor pipe so a waiting monitor wakes up, and
// ReceiveEvent reports an overflow for it.
void FakeHidrawSystem::LoseEvents(int times) {
  std::lock_guard lock(mutex_);
  for (int i = 0; i < times; ++i) {
    ++lost_;
    Signal(monitorWrite_);
  }
}

void FakeHidrawSystem::QueueEventLocked(const std::string& action,
                                        const corvial::UdevRecord& record) {
  // Events raised while the monitor is closed are dropped, not saved for later.
  if (!monitorOpen_) return;
  events_.push_back({action, record});
  Signal(monitorWrite_);
}

const FakeHidrawSystem::Entry* FakeHidrawSystem::NodeEntryLocked(const std::string& node) const {
  for (const auto& [path, entry] : tree_) {
    if (entry.record.subsystem == "hidraw" && entry.record.sysname == node) return &entry;
  }
  return nullptr;
}

// Opens are still counted while they are refused.
void FakeHidrawSystem::RefuseOpens(const std::string& node, int times, int error) {
  std::lock_guard lock(mutex_);
  nodes_[node].refusals = times;
  nodes_[node].refusalError = error;
}

// Only files already open on the node receive the report, each as its own copy with one wake-up
// byte. A report sent with nothing open is lost.
void FakeHidrawSystem::Input(const std::string& node, std::vector<uint8_t> report) {
  std::lock_guard lock(mutex_);
  for (auto& [fd, file] : open_) {
    if (file.node != node || file.gone) continue;
    file.input.push_back(report);
    Signal(file.writeEnd);
  }
}

// The next `writes` writes succeed, and the one after fails once. If `unplug` is set, that failing
// write also unplugs the port and announces it.
void FakeHidrawSystem::FailWrite(const std::string& node, int writes, int error, bool unplug) {
  std::lock_guard lock(mutex_);
  NodeState& state = nodes_[node];
  state.failAfter = writes;
  state.failError = error;
  state.failUnplugs = unplug;
}

void FakeHidrawSystem::SetFeatureReply(const std::string& node, std::vector<uint8_t> reply) {
  std::lock_guard lock(mutex_);
  nodes_[node].featureReply = std::move(reply);
}

// These getters return copies. Asking about an unknown node creates empty state for it.
std::vector<std::vector<uint8_t>> FakeHidrawSystem::Written(const std::string& node) {
  std::lock_guard lock(mutex_);
  return nodes_[node].written;
}

std::vector<FeatureRequest> FakeHidrawSystem::FeatureRequests(const std::string& node) {
  std::lock_guard lock(mutex_);
  return nodes_[node].features;
}

int FakeHidrawSystem::Opens(const std::string& node) {
  std::lock_guard lock(mutex_);
  return nodes_[node].opens;
}

int FakeHidrawSystem::ReportsRead(const std::string& node) {
  std::lock_guard lock(mutex_);
  return nodes_[node].reportsRead;
}

std::size_t FakeHidrawSystem::QueuedInput(const std::string& node) {
  std::lock_guard lock(mutex_);
  std::size_t queued = 0;
  for (const auto& [fd, file] : open_) {
    // Counts reports waiting on every open file of the node, including files whose device is gone.
    if (file.node == node) queued += file.input.size();
  }
  return queued;
}

void FakeHidrawSystem::Advance(std::chrono::milliseconds step) {
  std::lock_guard lock(mutex_);
  now_ += step;
}

// Only reports success when the constructor managed to create the pipe.
bool FakeHidrawSystem::OpenMonitor() {
  std::lock_guard lock(mutex_);
  monitorOpen_ = true;
  return monitorRead_ >= 0;
}

void FakeHidrawSystem::CloseMonitor() {
  std::lock_guard lock(mutex_);
  monitorOpen_ = false;
  events_.clear();
}

int FakeHidrawSystem::MonitorFd() const {
  std::lock_guard lock(mutex_);
  return monitorOpen_ ? monitorRead_ : -1;
}

// Lost events are reported before real ones, and each result consumes one byte, keeping the pipe's
// byte count in step with what is pending. An empty queue returns kNone.
corvial::MonitorResult FakeHidrawSystem::ReceiveEvent(corvial::UdevEvent& event) {
  std::lock_guard lock(mutex_);
  if (lost_ > 0) {
    --lost_;
    Consume(monitorRead_);
    return corvial::MonitorResult::kOverflow;
  }
  if (events_.empty()) return corvial::MonitorResult::kNone;
  event = events_.front();
  events_.pop_front();
  Consume(monitorRead_);
  return corvial::MonitorResult::kEvent;
}

// Returns sysfs paths of hidraw entries, not their /dev names.
std::vector<std::string> FakeHidrawSystem::EnumerateHidraw() {
  std::lock_guard lock(mutex_);
  std::vector<std::string> paths;
  for (const auto& [path, entry] : tree_) {
    if (entry.record.subsystem == "hidraw") paths.push_back(path);
  }
  return paths;
}

std::optional<corvial::UdevRecord> FakeHidrawSystem::Device(const std::string& syspath) {
  std::lock_guard lock(mutex_);
  const auto it = tree_.find(syspath);
  if (it == tree_.end()) return std::nullopt;
  return it->second.record;
}

// Walks up the parent links, nearest first, and leaves out the starting entry. For a hidraw node
// the result is its HID entry, then the interface, then the USB device.
std::vector<corvial::UdevRecord> FakeHidrawSystem::Ancestors(const std::string& syspath) {
  std::lock_guard lock(mutex_);
  std::vector<corvial::UdevRecord> chain;
  auto it = tree_.find(syspath);
  while (it != tree_.end() && !it->second.parent.empty()) {
    it = tree_.find(it->second.parent);
    if (it != tree_.end()) chain.push_back(it->second.record);
  }
  return chain;
}

std::optional<std::string> FakeHidrawSystem::Attribute(const std::string& syspath,
                                                       const std::string& name) {
  std::lock_guard lock(mutex_);
  const auto it = tree_.find(syspath);
  if (it == tree_.end()) return std::nullopt;
  const auto attribute = it->second.attributes.find(name);
  if (attribute == it->second.attributes.end()) return std::nullopt;
  return attribute->second;
}

std::optional<std::vector<uint8_t>> FakeHidrawSystem::ReadSysFile(const std::string& path,
                                                                  std::size_t limit) {
  std::lock_guard lock(mutex_);
  const auto it = files_.find(path);
  // A file larger than the caller's limit is treated as unreadable, just like a missing one.
  if (it == files_.end() || it->second.size() > limit) return std::nullopt;
  return it->second;
}

std::chrono::steady_clock::time_point FakeHidrawSystem::Now() {
  std::lock_guard lock(mutex_);
  return now_;
}

int FakeHidrawSystem::Open(const std::string& path, int /*flags*/) {
  std::lock_guard lock(mutex_);
  // Accepts either "/dev/name" or a bare name by removing the five-character "/dev/" prefix.
  const std::string node = path.rfind("/dev/", 0) == 0 ? path.substr(5) : path;
  if (!NodeEntryLocked(node)) {
    errno = ENOENT;
    return -1;
  }
  NodeState& state = nodes_[node];
  // Counted before the refusal check, so refused attempts show up in Opens().
  ++state.opens;
  if (state.refusals > 0) {
    --state.refusals;
    errno = state.refusalError;
    return -1;
  }
  int ends[2];
  if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) return -1;
  // The read end is handed out as the descriptor, while the write end is kept to signal input. The
  // open flags are ignored.
  open_[ends[0]] = OpenFile{node, ends[1], false, {}};
  return ends[0];
}

ssize_t FakeHidrawSystem::Read(int fd, void* buffer, std::size_t size) {
  std::lock_guard lock(mutex_);
  const auto it = open_.find(fd);
  if (it == open_.end()) {
    errno = EBADF;
    return -1;
  }
  OpenFile& file = it->second;
  // An empty queue gives EAGAIN while the device is present and EIO once it is gone, so reports
  // queued before an unplug can still be read.
  if (file.input.empty()) {
    errno = file.gone ? EIO : EAGAIN;
    return -1;
  }
  const std::vector<uint8_t> report = std::move(file.input.front());
  file.input.pop_front();
  Consume(fd);
  ++nodes_[file.node].reportsRead;
  // Each call returns one report. If the buffer is smaller, the rest of that report is dropped.
  const std::size_t n = std::min(size, report.size());
  std::memcpy(buffer, report.data(), n);
  return static_cast<ssize_t>(n);
}

ssize_t FakeHidrawSystem::Write(int fd, const void* data, std::size_t size) {
  std::lock_guard lock(mutex_);
  const auto it = open_.find(fd);
  if (it == open_.end()) {
    errno = EBADF;
    return -1;
  }
  if (it->second.gone) {
    errno = ENODEV;
    return -1;
  }
  const std::string node = it->second.node;
  NodeState& state = nodes_[node];
  // With failAfter set to 2, two writes succeed (counting down 2, 1, 0) and the third fails.
  // Firing sets the counter to -1, and the failed write's bytes are not recorded.
  if (state.failAfter == 0) {
    state.failAfter = -1;
    const int error = state.failError;
    if (state.failUnplugs) {
      const auto port = portOfNode_.find(node);
      // The port name is copied because UnplugLocked erases the portOfNode_ entry it would
      // otherwise refer to.
      if (port != portOfNode_.end()) UnplugLocked(std::string(port->second), true);
    }
    // errno is set last because the close calls inside UnplugLocked can change it.
    errno = error;
    return -1;
  }
  if (state.failAfter > 0) --state.failAfter;
  const auto* bytes = static_cast<const uint8_t*>(data);
  state.written.emplace_back(bytes, bytes + size);
  return static_cast<ssize_t>(size);
}

int FakeHidrawSystem::Ioctl(int fd, unsigned long request, void* argument) {
  std::lock_guard lock(mutex_);
  const auto it = open_.find(fd);
  if (it == open_.end()) {
    errno = EBADF;
    return -1;
  }
  if (it->second.gone) {
    errno = ENODEV;
    return -1;
  }
  NodeState& state = nodes_[it->second.node];
  // The buffer length is taken from the request code and matched against the feature requests of
  // exactly that length.
  const std::size_t size = _IOC_SIZE(request);
  auto* bytes = static_cast<uint8_t*>(argument);
  if (request == HIDIOCGFEATURE(size)) {
    // For a get, only the first byte (the requested report number) is recorded. The scripted reply
    // is copied up to the buffer length, and the number of bytes copied is returned.
    state.features.push_back({true, size, std::vector<uint8_t>(bytes, bytes + 1)});
    const std::size_t n = std::min(size, state.featureReply.size());
    std::memcpy(bytes, state.featureReply.data(), n);
    return static_cast<int>(n);
  }
  if (request == HIDIOCSFEATURE(size)) {
    state.features.push_back({false, size, std::vector<uint8_t>(bytes, bytes + size)});
    return static_cast<int>(size);
  }
  errno = EINVAL;
  return -1;
}

void FakeHidrawSystem::Close(int fd) {
  std::lock_guard lock(mutex_);
  const auto it = open_.find(fd);
  // Closing an unknown descriptor does nothing, so a second close of the same descriptor is
  // harmless here.
  if (it == open_.end()) return;
  if (it->second.writeEnd >= 0) ::close(it->second.writeEnd);
  open_.erase(it);
  ::close(fd);
}

}  // namespace hidrawtest
