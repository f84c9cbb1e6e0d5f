// What the hidraw backend asks of the system: udev's device records
// (enumeration, the monitor, parents, attributes), sysfs files, the clock,
// and the file calls on hidraw nodes. The real one wraps libudev and the
// system calls; tests hand in their own, with a made-up sysfs tree.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvial {

// A snapshot of one udev device record.
struct UdevRecord {
  std::string syspath;
  std::string sysname;
  std::string subsystem;
  std::string devtype;
  std::string devnode;  // empty when the device has no node
  // True once udev has finished setting the device up (rules applied,
  // permissions set).
  bool initialized = false;
  std::vector<std::pair<std::string, std::string>> properties;

  const std::string* Property(std::string_view key) const {
    for (const auto& [name, value] : properties) {
      if (name == key) return &value;
    }
    return nullptr;
  }
};

struct UdevEvent {
  std::string action;  // "add", "remove", "change", ...
  UdevRecord device;
};

enum class MonitorResult {
  kEvent,     // `event` holds the next event
  kNone,      // nothing more for now
  kOverflow,  // events may have been lost: look at everything again
};

class HidrawSystem {
 public:
  virtual ~HidrawSystem() = default;

  // udev side: called from one thread at a time (Start, then the library
  // thread).
  //
  // Starts listening for hidraw events that udev has finished handling.
  virtual bool OpenMonitor() = 0;
  virtual void CloseMonitor() = 0;
  // The descriptor to poll for events, -1 without a monitor.
  virtual int MonitorFd() const = 0;
  virtual MonitorResult ReceiveEvent(UdevEvent& event) = 0;
  // The sysfs paths of every hidraw node present.
  virtual std::vector<std::string> EnumerateHidraw() = 0;
  virtual std::optional<UdevRecord> Device(const std::string& syspath) = 0;
  // The device's parents, nearest first.
  virtual std::vector<UdevRecord> Ancestors(const std::string& syspath) = 0;
  // A sysfs attribute of the device (e.g. a USB device's "serial").
  virtual std::optional<std::string> Attribute(const std::string& syspath,
                                               const std::string& name) = 0;
  // The file's bytes, or nothing when it can't be read or holds more than
  // `limit` bytes.
  virtual std::optional<std::vector<uint8_t>> ReadSysFile(const std::string& path,
                                                          std::size_t limit) = 0;
  virtual std::chrono::steady_clock::time_point Now() = 0;

  // File side: any thread, concurrently. As the system calls: -1 and errno
  // on failure.
  virtual int Open(const std::string& path, int flags) = 0;
  virtual ssize_t Read(int fd, void* buffer, std::size_t size) = 0;
  virtual ssize_t Write(int fd, const void* data, std::size_t size) = 0;
  virtual int Ioctl(int fd, unsigned long request, void* argument) = 0;
  virtual void Close(int fd) = 0;
};

// The real system through libudev; nothing when libudev can't start.
std::shared_ptr<HidrawSystem> MakeUdevHidrawSystem();

}  // namespace corvial
