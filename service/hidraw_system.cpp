/*
 * Implements HidrawSystem over libudev and plain system calls. One UdevHidrawSystem owns the udev
 * context made by MakeUdevHidrawSystem and releases it, and any monitor, in its destructor. Each
 * udev device it looks up is copied into a UdevRecord by Snapshot and unreferenced at once, so
 * only the context and the monitor outlive a call. The monitor is opened on demand and polled
 * through MonitorFd, and each ReceiveEvent call takes one queued event. The file calls pass
 * straight through to open, read, write, ioctl and close.
 */
#include "service/hidraw_system.h"

#include <fcntl.h>
#include <libudev.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace corvial {
namespace {

// Turns libudev's null for an absent value into an empty string, so a record never holds a null
// pointer.
std::string Text(const char* value) {
  return value ? std::string(value) : std::string();
}

// Copies every field the backend reads, with all properties in libudev's order; the caller still
// owns the device and must unreference it.
UdevRecord Snapshot(udev_device* device) {
  UdevRecord record;
  record.syspath = Text(udev_device_get_syspath(device));
  record.sysname = Text(udev_device_get_sysname(device));
  record.subsystem = Text(udev_device_get_subsystem(device));
  record.devtype = Text(udev_device_get_devtype(device));
  record.devnode = Text(udev_device_get_devnode(device));
  // A positive result means udev has processed the device; zero and negative results both count as
  // not initialized.
  record.initialized = udev_device_get_is_initialized(device) > 0;
  for (udev_list_entry* entry = udev_device_get_properties_list_entry(device); entry;
       entry = udev_list_entry_get_next(entry)) {
    record.properties.emplace_back(Text(udev_list_entry_get_name(entry)),
                                   Text(udev_list_entry_get_value(entry)));
  }
  return record;
}

class UdevHidrawSystem final : public HidrawSystem {
 public:
  explicit UdevHidrawSystem(udev* context) : udev_(context) {}
  ~UdevHidrawSystem() override {
    CloseMonitor();
    udev_unref(udev_);
  }
  UdevHidrawSystem(const UdevHidrawSystem&) = delete;
  UdevHidrawSystem& operator=(const UdevHidrawSystem&) = delete;

  bool OpenMonitor() override {
    // Any earlier monitor is released first, so calling this again replaces the monitor rather
    // than leaking it.
    CloseMonitor();
    // "udev": events sent once udev has handled the device, not the
    // kernel's raw ones.
    monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    if (!monitor_) return false;
    if (udev_monitor_filter_add_match_subsystem_devtype(monitor_, "hidraw", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor_) < 0) {
      // A monitor that fails part-way is released, so MonitorFd reports -1 instead of a descriptor
      // that yields nothing.
      CloseMonitor();
      return false;
    }
    return true;
  }

  void CloseMonitor() override {
    if (monitor_) udev_monitor_unref(monitor_);
    monitor_ = nullptr;
  }

  int MonitorFd() const override { return monitor_ ? udev_monitor_get_fd(monitor_) : -1; }

  MonitorResult ReceiveEvent(UdevEvent& event) override {
    if (!monitor_) return MonitorResult::kNone;
    // Clearing errno lets a null return with errno still 0 be told apart from a real error.
    errno = 0;
    // The monitor's socket is non-blocking: this returns at once.
    udev_device* device = udev_monitor_receive_device(monitor_);
    if (!device) {
      const int error = errno;
      // An empty queue (no error, EAGAIN, EWOULDBLOCK or EINTR) means nothing for now; every other
      // error is reported as overflow, so the caller looks at everything again.
      return error == 0 || error == EAGAIN || error == EWOULDBLOCK || error == EINTR
                 ? MonitorResult::kNone
                 : MonitorResult::kOverflow;  // ENOBUFS: the socket dropped events
    }
    event.action = Text(udev_device_get_action(device));
    event.device = Snapshot(device);
    udev_device_unref(device);
    return MonitorResult::kEvent;
  }

  std::vector<std::string> EnumerateHidraw() override {
    std::vector<std::string> paths;
    udev_enumerate* enumerate = udev_enumerate_new(udev_);
    if (!enumerate) return paths;
    // If the match or the scan fails, the result is empty, the same as when no hidraw node exists.
    if (udev_enumerate_add_match_subsystem(enumerate, "hidraw") >= 0 &&
        udev_enumerate_scan_devices(enumerate) >= 0) {
      for (udev_list_entry* entry = udev_enumerate_get_list_entry(enumerate); entry;
           entry = udev_list_entry_get_next(entry)) {
        if (const char* path = udev_list_entry_get_name(entry)) paths.emplace_back(path);
      }
    }
    udev_enumerate_unref(enumerate);
    return paths;
  }

  std::optional<UdevRecord> Device(const std::string& syspath) override {
    udev_device* device = udev_device_new_from_syspath(udev_, syspath.c_str());
    if (!device) return std::nullopt;
    UdevRecord record = Snapshot(device);
    udev_device_unref(device);
    return record;
  }

  std::vector<UdevRecord> Ancestors(const std::string& syspath) override {
    std::vector<UdevRecord> chain;
    udev_device* device = udev_device_new_from_syspath(udev_, syspath.c_str());
    // An unknown syspath yields an empty chain.
    if (!device) return chain;
    // Parents belong to the child and go with it.
    for (udev_device* parent = udev_device_get_parent(device); parent;
         parent = udev_device_get_parent(parent)) {
      chain.push_back(Snapshot(parent));
    }
    udev_device_unref(device);
    return chain;
  }

  std::optional<std::string> Attribute(const std::string& syspath,
                                       const std::string& name) override {
    udev_device* device = udev_device_new_from_syspath(udev_, syspath.c_str());
    if (!device) return std::nullopt;
    std::optional<std::string> value;
    // A missing attribute and an unknown device both give nullopt.
    if (const char* text = udev_device_get_sysattr_value(device, name.c_str())) value = text;
    udev_device_unref(device);
    return value;
  }

  std::optional<std::vector<uint8_t>> ReadSysFile(const std::string& path,
                                                  std::size_t limit) override {
    // O_NONBLOCK keeps the open from hanging on a special file, and the fstat check then accepts
    // only regular files.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    std::optional<std::vector<uint8_t>> content;
    struct stat info;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
      // One byte more than the limit is read so that an oversized file can be told apart: with a
      // limit of 4096 the buffer holds 4097, and a full read leaves used at 4097, above the limit.
      std::vector<uint8_t> bytes(limit + 1);
      std::size_t used = 0;
      bool failed = false;
      while (used < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
        // EINTR retries the read, any other error marks failure, and zero means end of file.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failed = true;
        if (n <= 0) break;
        used += static_cast<std::size_t>(n);
      }
      // A read error or an oversized file gives nullopt; an empty file gives an empty vector.
      if (!failed && used <= limit) {
        bytes.resize(used);
        content = std::move(bytes);
      }
    }
    ::close(fd);
    return content;
  }

  std::chrono::steady_clock::time_point Now() override { return std::chrono::steady_clock::now(); }

  int Open(const std::string& path, int flags) override { return ::open(path.c_str(), flags); }
  ssize_t Read(int fd, void* buffer, std::size_t size) override { return ::read(fd, buffer, size); }
  ssize_t Write(int fd, const void* data, std::size_t size) override {
    return ::write(fd, data, size);
  }
  int Ioctl(int fd, unsigned long request, void* argument) override {
    return ::ioctl(fd, request, argument);
  }
  void Close(int fd) override { ::close(fd); }

 private:
  udev* const udev_;
  udev_monitor* monitor_ = nullptr;
};

}  // namespace

std::shared_ptr<HidrawSystem> MakeUdevHidrawSystem() {
  udev* context = udev_new();
  // Null when udev_new fails; otherwise the new system takes over the context's reference.
  if (!context) return nullptr;
  return std::make_shared<UdevHidrawSystem>(context);
}

}  // namespace corvial
