// Backend for real keyboards: their hidraw nodes, found and watched through
// udev (see hidraw_system.h for everything it asks of the system).
//
// A keyboard is one USB device; each of its hidraw nodes whose report
// descriptor presents one of the keyboard's interfaces (configuration
// 0xFF1C/0x0092, consumer 0x000C/0x0001, indicator 0x0008/0x0089) becomes an
// interface of its DeviceInfo, in that order, the order the simulated
// keyboard lists them and the program's units follow. Other nodes are never
// opened.
//
// Reports cross the seam as they cross USB: an interface whose descriptor
// declares report ids sends and receives its report id as the first byte;
// one that declares none carries no id byte (hidraw's leading 0 on writes is
// added here). Feature reports follow hidraw's own layout: byte 0 is the
// report id, 0 for an interface without ids, and the data follows it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "service/device_backend.h"
#include "service/hid_descriptor.h"
#include "service/hidraw_system.h"

namespace corvial {

// An open that fails with EACCES is tried again this often, for this long:
// udev grants access a moment after the node appears.
inline constexpr std::chrono::milliseconds kHidrawAccessRetryInterval{200};
inline constexpr std::chrono::milliseconds kHidrawAccessRetryPeriod{2000};
// A keyboard that hasn't shown all its interfaces is listed once none of
// its nodes has come or gone for this long.
inline constexpr std::chrono::milliseconds kHidrawSettleTime{500};
// After a keyboard departs, its USB device is looked at again this much
// later: nodes still there (a transfer failed but the device stayed) form a
// new attachment.
inline constexpr std::chrono::milliseconds kHidrawRecheckDelay{1000};
// Without a udev monitor the nodes are enumerated this often instead.
inline constexpr std::chrono::milliseconds kHidrawRescanInterval{2000};

class HidrawBackend final : public DeviceBackend {
 public:
  explicit HidrawBackend(std::shared_ptr<HidrawSystem> system);
  ~HidrawBackend() override;
  HidrawBackend(const HidrawBackend&) = delete;
  HidrawBackend& operator=(const HidrawBackend&) = delete;

  bool Start(std::vector<DeviceInfo>& devices) override;
  void Stop() override;
  int CollectPollFds(std::vector<pollfd>& fds) override;
  void HandleReady(std::span<const pollfd> fds, BackendEvents& events) override;
  // Before the first report to the configuration interface, whatever input
  // it still holds (replies to earlier requests) is read and dropped.
  std::size_t Send(uint64_t deviceId, std::size_t interfaceIndex, const unsigned char* data,
                   std::size_t length, std::size_t reportSize) override;
  int GetFeature(uint64_t deviceId, std::size_t interfaceIndex, unsigned char* buffer,
                 std::size_t capacity) override;
  int SetFeature(uint64_t deviceId, std::size_t interfaceIndex, const unsigned char* data,
                 std::size_t length) override;

  // The keyboard's nodes (device paths) that stayed closed for lack of
  // permission after the retries, while they are present. Any thread; for
  // diagnostics.
  std::vector<std::string> RefusedNodes() const;

 private:
  struct OpenNode;
  struct Node;
  struct Keyboard;
  struct PublishedDevice {
    uint64_t id = 0;
    std::vector<std::shared_ptr<OpenNode>> interfaces;  // in DeviceInfo order
  };
  enum class TargetKind { kWake, kMonitor, kNode };
  struct PollTarget {
    TargetKind kind = TargetKind::kWake;
    std::string keyboard;  // key of the keyboard the node belongs to
    std::shared_ptr<OpenNode> node;
  };
  using Clock = std::chrono::steady_clock;

  // Library thread (and Start): discovery.
  void Rescan(Clock::time_point now);
  // False when events may have been lost.
  bool ReadMonitor(Clock::time_point now);
  void ConsiderNode(const UdevRecord& record, Clock::time_point now, bool retryRefused);
  void TryOpen(Node& node, Clock::time_point now);
  void RetryAccess(Clock::time_point now);
  // The keyboard leaves: unlisted, its nodes closed.
  void Depart(const std::string& key, Clock::time_point now);
  // Lists keyboards that are ready and relists those whose interfaces
  // changed.
  void Publish(Clock::time_point now, bool startup);
  // False when the node is gone.
  bool ReadReports(const Keyboard& keyboard, OpenNode& node, BackendEvents& events);
  std::optional<Clock::time_point> NextDeadline() const;
  std::vector<DeviceInfo> Snapshot() const;
  Keyboard* FindKeyboard(const std::string& key);
  std::string UniqueName(const std::string& wanted, const std::string& fallback) const;

  // Any thread.
  std::shared_ptr<OpenNode> FindOpen(uint64_t deviceId, std::size_t interfaceIndex) const;
  // Reads and drops the node's pending input; false when the node is gone.
  bool Drain(OpenNode& node);
  void MarkFailed(OpenNode& node);
  void SetRefused(const std::string& devnode, bool refused);

  const std::shared_ptr<HidrawSystem> system_;
  int wakeFd_ = -1;  // senders wake the library thread when a transfer failed
  std::atomic<bool> failurePending_{false};

  // Library thread only.
  std::vector<Keyboard> keyboards_;
  std::vector<PollTarget> pollTargets_;
  std::optional<Clock::time_point> recheckAt_;
  bool listChanged_ = false;  // since the last DevicesChanged
  bool monitorMissing_ = false;
  int monitorFailures_ = 0;  // lost-event reports in a row
  Clock::time_point nextRescan_{};

  // What senders see, and the refused nodes: under mutex_.
  mutable std::mutex mutex_;
  std::vector<PublishedDevice> published_;
  std::vector<std::string> refused_;
};

}  // namespace corvial
