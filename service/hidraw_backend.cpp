#include "service/hidraw_backend.h"

#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>

#include "service/debug_log.h"

namespace corvial {
namespace {

constexpr uint16_t kVendorId = 0x0C45;
constexpr uint16_t kProductId = 0x5004;

struct InterfaceKind {
  uint16_t usagePage;
  uint16_t usage;
  // Replies to requests arrive here: what is left of earlier ones is dropped
  // before the next request goes out.
  bool drainBeforeSend;
  const char* name;
};
// In DeviceInfo order.
constexpr std::array<InterfaceKind, 3> kInterfaces = {{
    {0xFF1C, 0x0092, true, "configuration"},
    {0x000C, 0x0001, false, "consumer"},
    {0x0008, 0x0089, false, "indicator"},
}};

constexpr int kOpenFlags = O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
// Larger than any report of the keyboard; hidraw cuts a longer one short.
constexpr std::size_t kReadBufferSize = 4096;
// Reports taken from one node per wake-up, so a chatty node can't starve the
// others; the rest wait for the next poll.
constexpr int kReportsPerWake = 64;
// A drain stops after this many reports even when more keep coming (the
// kernel queues 64 per open file).
constexpr int kMaxDrainReads = 256;
// Output and feature reports of any larger size are refused.
constexpr std::size_t kMaxReportSize = 4096;
constexpr int kEventsPerWake = 256;
// Lost-event reports in a row before the monitor is given up.
constexpr int kMaxMonitorFailures = 8;
// Bounds work and descriptors against a machine full of look-alikes.
constexpr std::size_t kMaxKeyboards = 32;
constexpr std::size_t kMaxNameLength = 64;

std::atomic<uint64_t> gNextDeviceId{1};

// A transfer error that means the device is no longer there (or no longer
// answers): it departs.
bool MeansDeviceGone(int error) {
  return error == ENODEV || error == ENXIO || error == EIO || error == EPIPE ||
         error == ESHUTDOWN || error == EPROTO;
}

// A feature request the device stalls (EPIPE) is its answer to a report it
// doesn't have, not a sign that it left.
bool FeatureMeansDeviceGone(int error) {
  return error != EPIPE && MeansDeviceGone(error);
}

std::optional<uint32_t> ParseHex(std::string_view text, std::size_t maxDigits) {
  if (text.empty() || text.size() > maxDigits) return std::nullopt;
  uint32_t value = 0;
  for (char c : text) {
    uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<uint32_t>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    value = (value << 4) | digit;
  }
  return value;
}

struct VendorProduct {
  uint16_t vendor;
  uint16_t product;
};

// HID_ID of a hid device: "BBBB:VVVVVVVV:PPPPPPPP" in hexadecimal.
std::optional<VendorProduct> ParseHidId(std::string_view text) {
  const std::size_t first = text.find(':');
  if (first == std::string_view::npos) return std::nullopt;
  const std::size_t second = text.find(':', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const auto bus = ParseHex(text.substr(0, first), 8);
  const auto vendor = ParseHex(text.substr(first + 1, second - first - 1), 8);
  const auto product = ParseHex(text.substr(second + 1), 8);
  if (!bus || !vendor || !product || *vendor > 0xFFFF || *product > 0xFFFF) return std::nullopt;
  return VendorProduct{static_cast<uint16_t>(*vendor), static_cast<uint16_t>(*product)};
}

// A serial number or path as a name: printable, no slashes, bounded. It
// comes from the device, so nothing in it is trusted.
std::string CleanName(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.remove_suffix(1);
  std::string name;
  for (char c : text.substr(0, kMaxNameLength)) {
    const bool plain = c > ' ' && c < 0x7F && c != '/' && c != '\\';
    name.push_back(plain ? c : '_');
  }
  return name;
}

std::optional<std::size_t> InterfaceSlot(const HidDescriptorSummary& summary) {
  for (std::size_t slot = 0; slot < kInterfaces.size(); ++slot) {
    if (kInterfaces[slot].usagePage == summary.usagePage &&
        kInterfaces[slot].usage == summary.usage) {
      return slot;
    }
  }
  return std::nullopt;
}

ssize_t RetryOnInterrupt(const auto& call) {
  ssize_t result;
  do {
    result = call();
  } while (result < 0 && errno == EINTR);
  return result;
}

}  // namespace

// An open hidraw node. Shared between the library thread and senders, so a
// sender keeps the descriptor open (and its number unused) while the
// keyboard departs; the last holder closes it.
struct HidrawBackend::OpenNode {
  OpenNode(std::shared_ptr<HidrawSystem> system, int fd, std::string devnode,
           HidDescriptorSummary descriptor, bool drainBeforeSend)
      : system(std::move(system)),
        fd(fd),
        devnode(std::move(devnode)),
        descriptor(std::move(descriptor)),
        drainBeforeSend(drainBeforeSend) {}
  ~OpenNode() { system->Close(fd); }
  OpenNode(const OpenNode&) = delete;
  OpenNode& operator=(const OpenNode&) = delete;

  const std::shared_ptr<HidrawSystem> system;
  const int fd;
  const std::string devnode;
  const HidDescriptorSummary descriptor;
  const bool drainBeforeSend;

  // One transfer at a time: a Send (its drain and all its reports), a
  // feature request.
  std::mutex sendMutex;
  // One reader at a time: the library thread's reads and a sender's drain.
  // Held only around non-blocking reads, never across a write, a poll or a
  // callback, so neither side waits for anything slow.
  std::mutex readMutex;
  std::atomic<bool> closed{false};  // the keyboard departed or the backend stopped
  std::atomic<bool> failed{false};  // a transfer found the device gone
};

struct HidrawBackend::Node {
  std::string syspath;
  std::string devnode;
  std::size_t slot = 0;
  HidDescriptorSummary descriptor;
  std::shared_ptr<OpenNode> open;
  bool waiting = false;  // refused with EACCES; tried again at nextTry
  bool refused = false;  // still refused after the retries
  Clock::time_point firstRefusal{};
  Clock::time_point nextTry{};
};

struct HidrawBackend::Keyboard {
  std::string key;  // sysfs path of the USB device (of the hid device off USB)
  std::string name;
  uint16_t vendor = 0;
  uint16_t product = 0;
  std::vector<Node> nodes;  // at most one per interface slot
  Clock::time_point settleDeadline{};
  uint64_t publishedId = 0;  // 0 while not listed
  std::vector<std::size_t> publishedSlots;

  std::vector<std::size_t> OpenSlots() const {
    std::vector<std::size_t> slots;
    for (std::size_t slot = 0; slot < kInterfaces.size(); ++slot) {
      for (const Node& node : nodes) {
        if (node.slot == slot && node.open) slots.push_back(slot);
      }
    }
    return slots;
  }
  bool Waiting() const {
    return std::any_of(nodes.begin(), nodes.end(), [](const Node& n) { return n.waiting; });
  }
  const Node* NodeAt(std::size_t slot) const {
    for (const Node& node : nodes) {
      if (node.slot == slot) return &node;
    }
    return nullptr;
  }
};

HidrawBackend::HidrawBackend(std::shared_ptr<HidrawSystem> system) : system_(std::move(system)) {}

HidrawBackend::~HidrawBackend() {
  Stop();
  // Only now: a sender may still write to it after Stop.
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

bool HidrawBackend::Start(std::vector<DeviceInfo>& devices) {
  if (!system_) return false;
  wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd_ < 0) {
    DebugLog(1, "hidraw: eventfd: %s", std::strerror(errno));
    return false;
  }
  // Listen first, then enumerate: a node that arrives in between is seen
  // by both, never by neither.
  monitorMissing_ = !system_->OpenMonitor();
  const Clock::time_point now = system_->Now();
  if (monitorMissing_) {
    DebugLog(1, "hidraw: no udev monitor; looking for keyboards every %lld ms",
             static_cast<long long>(kHidrawRescanInterval.count()));
    nextRescan_ = now + kHidrawRescanInterval;
  }
  Rescan(now);
  // What is there now is listed at once, so the first device count is
  // accurate; nodes still waiting for permission join it later.
  Publish(now, true);
  listChanged_ = false;
  devices = Snapshot();
  DebugLog(1, "hidraw: %zu keyboard(s)", devices.size());
  return true;
}

void HidrawBackend::Stop() {
  {
    std::lock_guard lock(mutex_);
    for (PublishedDevice& device : published_) {
      for (const auto& node : device.interfaces) node->closed = true;
    }
    published_.clear();
    refused_.clear();
  }
  for (Keyboard& keyboard : keyboards_) {
    for (Node& node : keyboard.nodes) {
      if (node.open) node.open->closed = true;
    }
  }
  keyboards_.clear();
  pollTargets_.clear();
  if (system_) system_->CloseMonitor();
}

HidrawBackend::Keyboard* HidrawBackend::FindKeyboard(const std::string& key) {
  for (Keyboard& keyboard : keyboards_) {
    if (keyboard.key == key) return &keyboard;
  }
  return nullptr;
}

int HidrawBackend::CollectPollFds(std::vector<pollfd>& fds) {
  pollTargets_.clear();
  if (wakeFd_ >= 0) {
    fds.push_back({wakeFd_, POLLIN, 0});
    pollTargets_.push_back({TargetKind::kWake, {}, nullptr});
  }
  if (const int monitorFd = system_->MonitorFd(); monitorFd >= 0) {
    fds.push_back({monitorFd, POLLIN, 0});
    pollTargets_.push_back({TargetKind::kMonitor, {}, nullptr});
  }
  for (const Keyboard& keyboard : keyboards_) {
    for (const Node& node : keyboard.nodes) {
      if (!node.open) continue;
      fds.push_back({node.open->fd, POLLIN, 0});
      pollTargets_.push_back({TargetKind::kNode, keyboard.key, node.open});
    }
  }
  const std::optional<Clock::time_point> deadline = NextDeadline();
  if (!deadline) return -1;  // nothing timed: wait for events only
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - system_->Now());
  return static_cast<int>(std::clamp<int64_t>(left.count(), 0, 60000));
}

std::optional<HidrawBackend::Clock::time_point> HidrawBackend::NextDeadline() const {
  std::optional<Clock::time_point> next = recheckAt_;
  const auto consider = [&next](Clock::time_point when) {
    if (!next || when < *next) next = when;
  };
  if (monitorMissing_) consider(nextRescan_);
  for (const Keyboard& keyboard : keyboards_) {
    for (const Node& node : keyboard.nodes) {
      if (node.waiting) consider(node.nextTry);
    }
    if (keyboard.publishedId == 0 && !keyboard.OpenSlots().empty() && !keyboard.Waiting()) {
      consider(keyboard.settleDeadline);
    }
  }
  return next;
}

void HidrawBackend::HandleReady(std::span<const pollfd> fds, BackendEvents& events) {
  const Clock::time_point now = system_->Now();
  bool rescan = false;
  std::vector<std::string> gone;

  const std::size_t count = std::min(fds.size(), pollTargets_.size());
  for (std::size_t i = 0; i < count; ++i) {
    const short revents = fds[i].revents;
    if (revents == 0) continue;
    const PollTarget& target = pollTargets_[i];
    if (target.kind == TargetKind::kWake) {
      uint64_t value;
      [[maybe_unused]] const ssize_t drained = ::read(wakeFd_, &value, sizeof value);
      continue;
    }
    if (target.kind == TargetKind::kMonitor) {
      if (!ReadMonitor(now)) rescan = true;
      continue;
    }
    // The node may have left with its keyboard while the monitor was read.
    const Keyboard* keyboard = FindKeyboard(target.keyboard);
    if (!keyboard) continue;
    const bool current = std::any_of(keyboard->nodes.begin(), keyboard->nodes.end(),
                                     [&](const Node& n) { return n.open == target.node; });
    if (!current) continue;
    if ((revents & (POLLERR | POLLHUP | POLLNVAL)) ||
        !ReadReports(*keyboard, *target.node, events)) {
      DebugLog(1, "hidraw: %s hung up", target.node->devnode.c_str());
      gone.push_back(keyboard->key);
    }
  }

  if (failurePending_.exchange(false)) {
    for (const Keyboard& keyboard : keyboards_) {
      for (const Node& node : keyboard.nodes) {
        if (node.open && node.open->failed) gone.push_back(keyboard.key);
      }
    }
  }
  for (const std::string& key : gone) Depart(key, now);

  RetryAccess(now);
  if (recheckAt_ && now >= *recheckAt_) {
    recheckAt_.reset();
    rescan = true;
  }
  if (monitorMissing_ && now >= nextRescan_) {
    nextRescan_ = now + kHidrawRescanInterval;
    rescan = true;
  }
  if (rescan) Rescan(now);
  Publish(now, false);
  if (listChanged_) {
    listChanged_ = false;
    events.DevicesChanged(Snapshot());
  }
}

bool HidrawBackend::ReadMonitor(Clock::time_point now) {
  for (int i = 0; i < kEventsPerWake; ++i) {
    UdevEvent event;
    const MonitorResult result = system_->ReceiveEvent(event);
    if (result == MonitorResult::kNone) {
      monitorFailures_ = 0;
      return true;
    }
    if (result == MonitorResult::kOverflow) {
      DebugLog(1, "hidraw: udev events were lost; looking at every node again");
      // A monitor that fails every time would have the thread spin on it:
      // enumerate on a timer instead.
      if (++monitorFailures_ >= kMaxMonitorFailures) {
        DebugLog(1, "hidraw: the udev monitor keeps failing; looking for keyboards every %lld ms",
                 static_cast<long long>(kHidrawRescanInterval.count()));
        system_->CloseMonitor();
        monitorMissing_ = true;
        nextRescan_ = now + kHidrawRescanInterval;
      }
      return false;
    }
    monitorFailures_ = 0;
    if (event.action == "remove") {
      for (const Keyboard& keyboard : keyboards_) {
        const bool ours =
            std::any_of(keyboard.nodes.begin(), keyboard.nodes.end(),
                        [&](const Node& n) { return n.syspath == event.device.syspath; });
        if (!ours) continue;
        DebugLog(1, "hidraw: %s removed", event.device.sysname.c_str());
        // Depart and its rescan later take care of the keyboard's other nodes.
        const std::string key = keyboard.key;
        Depart(key, now);
        break;
      }
    } else {
      ConsiderNode(event.device, now, event.action == "change");
    }
  }
  return true;  // more may be waiting: the next poll says so
}

void HidrawBackend::Rescan(Clock::time_point now) {
  const std::vector<std::string> present = system_->EnumerateHidraw();
  const auto isPresent = [&present](const std::string& path) {
    return std::find(present.begin(), present.end(), path) != present.end();
  };
  // Keyboards missing a node have lost it unnoticed; their other nodes are
  // left for the recheck Depart asks for, so a keyboard half gone isn't
  // listed anew.
  std::vector<std::string> skip;
  for (std::size_t i = keyboards_.size(); i-- > 0;) {
    const Keyboard& keyboard = keyboards_[i];
    const bool whole = std::all_of(keyboard.nodes.begin(), keyboard.nodes.end(),
                                   [&](const Node& n) { return isPresent(n.syspath); });
    if (whole) continue;
    for (const Node& node : keyboard.nodes) skip.push_back(node.syspath);
    const std::string key = keyboard.key;
    Depart(key, now);
  }
  for (const std::string& path : present) {
    if (std::find(skip.begin(), skip.end(), path) != skip.end()) continue;
    if (const std::optional<UdevRecord> record = system_->Device(path)) {
      ConsiderNode(*record, now, false);
    }
  }
}

void HidrawBackend::ConsiderNode(const UdevRecord& record, Clock::time_point now,
                                 bool retryRefused) {
  for (Keyboard& keyboard : keyboards_) {
    for (Node& node : keyboard.nodes) {
      if (node.syspath != record.syspath) continue;
      // A change event may mean new permissions: one more round of tries.
      if (retryRefused && node.refused) {
        node.refused = false;
        TryOpen(node, now);
      }
      return;
    }
  }
  if (!record.initialized || record.devnode.empty()) return;

  const std::vector<UdevRecord> ancestors = system_->Ancestors(record.syspath);
  const UdevRecord* hid = nullptr;
  const UdevRecord* usb = nullptr;
  for (const UdevRecord& parent : ancestors) {
    if (!hid && parent.subsystem == "hid") hid = &parent;
    if (!usb && parent.subsystem == "usb" && parent.devtype == "usb_device") usb = &parent;
  }
  if (!hid) {
    DebugLog(2, "hidraw: %s has no hid parent", record.sysname.c_str());
    return;
  }

  std::optional<VendorProduct> ids;
  if (const std::string* hidId = hid->Property("HID_ID")) ids = ParseHidId(*hidId);
  if (!ids && usb) {
    const auto vendor = system_->Attribute(usb->syspath, "idVendor");
    const auto product = system_->Attribute(usb->syspath, "idProduct");
    const auto v = vendor ? ParseHex(*vendor, 4) : std::nullopt;
    const auto p = product ? ParseHex(*product, 4) : std::nullopt;
    if (v && p) ids = VendorProduct{static_cast<uint16_t>(*v), static_cast<uint16_t>(*p)};
  }
  if (!ids || ids->vendor != kVendorId || ids->product != kProductId) {
    DebugLog(2, "hidraw: %s is another device", record.sysname.c_str());
    return;
  }

  const std::optional<std::vector<uint8_t>> bytes =
      system_->ReadSysFile(hid->syspath + "/report_descriptor", kMaxHidDescriptorSize);
  if (!bytes) {
    DebugLog(1, "hidraw: %s: report descriptor unreadable", record.sysname.c_str());
    return;
  }
  HidDescriptorResult parsed = ParseHidDescriptor(*bytes);
  if (!parsed.ok) {
    DebugLog(1, "hidraw: %s: report descriptor refused: %s", record.sysname.c_str(), parsed.error);
    return;
  }
  const std::optional<std::size_t> slot = InterfaceSlot(parsed.summary);
  if (!slot) {
    DebugLog(1, "hidraw: %s (usage %04x:%04x) is not one of the keyboard's interfaces",
             record.sysname.c_str(), parsed.summary.usagePage, parsed.summary.usage);
    return;
  }

  const std::string key = usb ? usb->syspath : hid->syspath;
  Keyboard* keyboard = FindKeyboard(key);
  if (!keyboard) {
    if (keyboards_.size() >= kMaxKeyboards) {
      DebugLog(1, "hidraw: more than %zu keyboards; ignoring %s", kMaxKeyboards,
               record.sysname.c_str());
      return;
    }
    std::optional<std::string> serial;
    if (usb) {
      serial = system_->Attribute(usb->syspath, "serial");
    } else if (const std::string* unique = hid->Property("HID_UNIQ")) {
      serial = *unique;
    }
    const std::string path = CleanName(usb ? usb->sysname : hid->sysname);
    const std::string cleanSerial = serial ? CleanName(*serial) : std::string();
    // The serial names a keyboard wherever it is plugged in; the port path
    // when it has none.
    const std::string wanted =
        !cleanSerial.empty() ? "serial:" + cleanSerial : (usb ? "usb:" : "hid:") + path;
    Keyboard added;
    added.key = key;
    added.name = UniqueName(wanted, path);
    added.vendor = ids->vendor;
    added.product = ids->product;
    keyboards_.push_back(std::move(added));
    keyboard = &keyboards_.back();
  }
  if (keyboard->NodeAt(*slot)) {
    DebugLog(1, "hidraw: %s: the keyboard has a %s interface already", record.sysname.c_str(),
             kInterfaces[*slot].name);
    return;
  }
  Node node;
  node.syspath = record.syspath;
  node.devnode = record.devnode;
  node.slot = *slot;
  node.descriptor = std::move(parsed.summary);
  TryOpen(node, now);
  keyboard->nodes.push_back(std::move(node));
  keyboard->settleDeadline = now + kHidrawSettleTime;
}

std::string HidrawBackend::UniqueName(const std::string& wanted,
                                      const std::string& fallback) const {
  const auto taken = [this](const std::string& name) {
    return std::any_of(keyboards_.begin(), keyboards_.end(),
                       [&name](const Keyboard& k) { return k.name == name; });
  };
  if (!taken(wanted)) return wanted;
  // Two keyboards with one serial: the later one also says where it is.
  std::string name = wanted + "@" + fallback;
  for (int n = 2; taken(name); ++n) name = wanted + "@" + fallback + "#" + std::to_string(n);
  return name;
}

void HidrawBackend::TryOpen(Node& node, Clock::time_point now) {
  const int fd = system_->Open(node.devnode, kOpenFlags);
  if (fd >= 0) {
    if (node.waiting || node.refused) SetRefused(node.devnode, false);
    node.waiting = false;
    node.refused = false;
    node.open = std::make_shared<OpenNode>(system_, fd, node.devnode, node.descriptor,
                                           kInterfaces[node.slot].drainBeforeSend);
    DebugLog(1, "hidraw: %s opened: %s interface, %s reports", node.devnode.c_str(),
             kInterfaces[node.slot].name, node.descriptor.Numbered() ? "numbered" : "unnumbered");
    return;
  }
  const int error = errno;
  if (error != EACCES && error != EPERM) {
    node.waiting = false;
    DebugLog(1, "hidraw: cannot open %s: %s", node.devnode.c_str(), std::strerror(error));
    return;
  }
  if (!node.waiting) {
    node.waiting = true;
    node.firstRefusal = now;
    DebugLog(2, "hidraw: %s: permission denied; trying again", node.devnode.c_str());
  }
  if (now - node.firstRefusal >= kHidrawAccessRetryPeriod) {
    node.waiting = false;
    node.refused = true;
    SetRefused(node.devnode, true);
    DebugLog(1,
             "hidraw: cannot open %s: permission denied (is the keyboard's udev rule installed?)",
             node.devnode.c_str());
    return;
  }
  node.nextTry = now + kHidrawAccessRetryInterval;
}

void HidrawBackend::RetryAccess(Clock::time_point now) {
  for (Keyboard& keyboard : keyboards_) {
    for (Node& node : keyboard.nodes) {
      if (node.waiting && now >= node.nextTry) TryOpen(node, now);
    }
  }
}

void HidrawBackend::SetRefused(const std::string& devnode, bool refused) {
  std::lock_guard lock(mutex_);
  const auto it = std::find(refused_.begin(), refused_.end(), devnode);
  if (refused && it == refused_.end()) refused_.push_back(devnode);
  if (!refused && it != refused_.end()) refused_.erase(it);
}

std::vector<std::string> HidrawBackend::RefusedNodes() const {
  std::lock_guard lock(mutex_);
  return refused_;
}

void HidrawBackend::Depart(const std::string& key, Clock::time_point now) {
  const auto it = std::find_if(keyboards_.begin(), keyboards_.end(),
                               [&key](const Keyboard& k) { return k.key == key; });
  if (it == keyboards_.end()) return;
  const bool listed = it->publishedId != 0;
  {
    std::lock_guard lock(mutex_);
    std::erase_if(published_, [&](const PublishedDevice& d) { return d.id == it->publishedId; });
    for (const Node& node : it->nodes) {
      std::erase(refused_, node.devnode);
    }
  }
  // Senders still holding a node fail before their next report.
  for (Node& node : it->nodes) {
    if (node.open) node.open->closed = true;
  }
  if (listed) {
    DebugLog(1, "hidraw: keyboard %s departed", it->name.c_str());
    listChanged_ = true;
  }
  keyboards_.erase(it);
  const Clock::time_point recheck = now + kHidrawRecheckDelay;
  if (!recheckAt_ || recheck < *recheckAt_) recheckAt_ = recheck;
}

void HidrawBackend::Publish(Clock::time_point now, bool startup) {
  for (Keyboard& keyboard : keyboards_) {
    const std::vector<std::size_t> slots = keyboard.OpenSlots();
    if (keyboard.publishedId != 0 && slots == keyboard.publishedSlots) continue;
    if (keyboard.publishedId == 0) {
      if (slots.empty()) continue;
      const bool complete = slots.size() == kInterfaces.size();
      const bool settled = now >= keyboard.settleDeadline && !keyboard.Waiting();
      if (!startup && !complete && !settled) continue;
    }
    // Listed anew under a fresh id whenever its interfaces change, so an id
    // always means one list of interfaces.
    PublishedDevice device;
    device.id = slots.empty() ? 0 : gNextDeviceId.fetch_add(1);
    for (std::size_t slot : slots) device.interfaces.push_back(keyboard.NodeAt(slot)->open);
    {
      std::lock_guard lock(mutex_);
      const uint64_t old = keyboard.publishedId;
      std::erase_if(published_, [old](const PublishedDevice& d) { return d.id == old; });
      if (device.id != 0) published_.push_back(device);
    }
    DebugLog(1, "hidraw: keyboard %s listed as device %llu with %zu interface(s)",
             keyboard.name.c_str(), static_cast<unsigned long long>(device.id), slots.size());
    keyboard.publishedId = device.id;
    keyboard.publishedSlots = slots;
    listChanged_ = true;
  }
}

std::vector<DeviceInfo> HidrawBackend::Snapshot() const {
  std::vector<DeviceInfo> devices;
  for (const Keyboard& keyboard : keyboards_) {
    if (keyboard.publishedId == 0) continue;
    DeviceInfo device;
    device.id = keyboard.publishedId;
    device.name = keyboard.name;
    device.vendor = keyboard.vendor;
    device.product = keyboard.product;
    for (std::size_t slot : keyboard.publishedSlots) {
      device.interfaces.push_back({kInterfaces[slot].usagePage, kInterfaces[slot].usage});
    }
    devices.push_back(std::move(device));
  }
  std::sort(devices.begin(), devices.end(),
            [](const DeviceInfo& a, const DeviceInfo& b) { return a.name < b.name; });
  return devices;
}

bool HidrawBackend::ReadReports(const Keyboard& keyboard, OpenNode& node, BackendEvents& events) {
  std::optional<std::size_t> index;
  for (std::size_t i = 0; i < keyboard.publishedSlots.size(); ++i) {
    const Node* listed = keyboard.NodeAt(keyboard.publishedSlots[i]);
    if (listed && listed->open.get() == &node) index = i;
  }
  unsigned char buffer[kReadBufferSize];
  std::lock_guard lock(node.readMutex);
  for (int i = 0; i < kReportsPerWake; ++i) {
    const ssize_t n =
        RetryOnInterrupt([&] { return system_->Read(node.fd, buffer, sizeof buffer); });
    if (n > 0) {
      // Until the keyboard is listed nobody can ask for its reports.
      if (index) {
        events.InputReport(keyboard.publishedId, *index, buffer, static_cast<std::size_t>(n));
      }
      continue;
    }
    if (n == 0) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK;
  }
  return true;
}

std::shared_ptr<HidrawBackend::OpenNode> HidrawBackend::FindOpen(uint64_t deviceId,
                                                                 std::size_t interfaceIndex) const {
  std::lock_guard lock(mutex_);
  for (const PublishedDevice& device : published_) {
    if (device.id == deviceId && interfaceIndex < device.interfaces.size()) {
      return device.interfaces[interfaceIndex];
    }
  }
  return nullptr;
}

bool HidrawBackend::Drain(OpenNode& node) {
  unsigned char buffer[kReadBufferSize];
  int dropped = 0;
  bool alive = true;
  {
    std::lock_guard lock(node.readMutex);
    for (int i = 0; i < kMaxDrainReads; ++i) {
      const ssize_t n =
          RetryOnInterrupt([&] { return system_->Read(node.fd, buffer, sizeof buffer); });
      if (n >= 0) {
        ++dropped;
        continue;
      }
      alive = errno == EAGAIN || errno == EWOULDBLOCK;
      break;
    }
  }
  if (dropped > 0)
    DebugLog(1, "hidraw: %s: %d stale report(s) dropped", node.devnode.c_str(), dropped);
  return alive;
}

void HidrawBackend::MarkFailed(OpenNode& node) {
  node.failed = true;
  failurePending_ = true;
  const uint64_t one = 1;
  // A full counter already means "wake up".
  [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof one);
}

std::size_t HidrawBackend::Send(uint64_t deviceId, std::size_t interfaceIndex,
                                const unsigned char* data, std::size_t length,
                                std::size_t reportSize) {
  if (!data || reportSize == 0 || reportSize > kMaxReportSize) return 0;
  const std::shared_ptr<OpenNode> node = FindOpen(deviceId, interfaceIndex);
  if (!node) return 0;
  std::lock_guard transfer(node->sendMutex);
  if (node->closed || node->failed) return 0;
  if (node->drainBeforeSend && !Drain(*node)) {
    DebugLog(1, "hidraw: %s is gone", node->devnode.c_str());
    MarkFailed(*node);
    return 0;
  }
  const bool numbered = node->descriptor.Numbered();
  // hidraw takes the report id first, 0 for an interface without ids (the
  // kernel doesn't send that byte).
  std::vector<unsigned char> unnumbered(numbered ? 0 : reportSize + 1);
  std::size_t sent = 0;
  while (length - sent >= reportSize) {
    if (node->closed || node->failed) break;
    const unsigned char* report = data + sent;
    const unsigned char* out = report;
    std::size_t outSize = reportSize;
    if (numbered && !node->descriptor.Declares(report[0])) {
      DebugLog(1, "hidraw: %s declares no report id %u; not sent", node->devnode.c_str(),
               report[0]);
      break;
    }
    if (!numbered) {
      unnumbered[0] = 0;
      std::memcpy(unnumbered.data() + 1, report, reportSize);
      out = unnumbered.data();
      outSize = reportSize + 1;
    }
    const ssize_t n = RetryOnInterrupt([&] { return system_->Write(node->fd, out, outSize); });
    if (n >= 0 && static_cast<std::size_t>(n) == outSize) {
      sent += reportSize;
      continue;
    }
    const int error = n < 0 ? errno : 0;
    DebugLog(1, "hidraw: write to %s failed after %zu bytes: %s", node->devnode.c_str(), sent,
             n < 0 ? std::strerror(error) : "short write");
    if (n < 0 && MeansDeviceGone(error)) MarkFailed(*node);
    break;
  }
  return sent;
}

int HidrawBackend::GetFeature(uint64_t deviceId, std::size_t interfaceIndex, unsigned char* buffer,
                              std::size_t capacity) {
  if (!buffer || capacity == 0) return -1;
  const std::shared_ptr<OpenNode> node = FindOpen(deviceId, interfaceIndex);
  if (!node) return -1;
  const std::size_t size = std::min(capacity, kMaxReportSize);
  std::lock_guard transfer(node->sendMutex);
  if (node->closed || node->failed) return -1;
  if (!node->descriptor.Numbered()) {
    buffer[0] = 0;
  } else if (!node->descriptor.Declares(buffer[0])) {
    return -1;
  }
  const ssize_t n = RetryOnInterrupt(
      [&] { return static_cast<ssize_t>(system_->Ioctl(node->fd, HIDIOCGFEATURE(size), buffer)); });
  if (n < 0) {
    const int error = errno;
    DebugLog(1, "hidraw: feature report from %s failed: %s", node->devnode.c_str(),
             std::strerror(error));
    if (FeatureMeansDeviceGone(error)) MarkFailed(*node);
    return -1;
  }
  return static_cast<int>(std::min(static_cast<std::size_t>(n), size));
}

int HidrawBackend::SetFeature(uint64_t deviceId, std::size_t interfaceIndex,
                              const unsigned char* data, std::size_t length) {
  if (!data || length == 0 || length > kMaxReportSize) return -1;
  const std::shared_ptr<OpenNode> node = FindOpen(deviceId, interfaceIndex);
  if (!node) return -1;
  const bool numbered = node->descriptor.Numbered();
  if (numbered ? !node->descriptor.Declares(data[0]) : data[0] != 0) return -1;
  // The ioctl takes a writable buffer.
  std::vector<unsigned char> report(data, data + length);
  std::lock_guard transfer(node->sendMutex);
  if (node->closed || node->failed) return -1;
  const ssize_t n = RetryOnInterrupt([&] {
    return static_cast<ssize_t>(system_->Ioctl(node->fd, HIDIOCSFEATURE(length), report.data()));
  });
  if (n < 0) {
    const int error = errno;
    DebugLog(1, "hidraw: feature report to %s failed: %s", node->devnode.c_str(),
             std::strerror(error));
    if (FeatureMeansDeviceGone(error)) MarkFailed(*node);
    return -1;
  }
  return static_cast<int>(std::min(static_cast<std::size_t>(n), length));
}

}  // namespace corvial
