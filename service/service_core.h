// The request/dispatch core of the library: standing requests, the device
// snapshot they are matched against, and the library thread that drives the
// DeviceBackends and hands their events to callbacks. Knows nothing about
// which backends it drives.
//
// The device list is each backend's own list (sorted by name) one after the
// other, in the order the backends were given. Device ids are the core's:
// the backend's position in the top byte and the backend's id below it, so
// two backends never hand out the same id, and every call taking a device
// goes to the backend that owns it, with the backend's own id.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "service/corvial_abi.h"
#include "service/device_backend.h"

namespace corvial {

// Request ids are unique within the process, across Init/End cycles.
uint32_t NewRequestId();

class ServiceCore : public std::enable_shared_from_this<ServiceCore> {
 public:
  explicit ServiceCore(std::vector<std::unique_ptr<DeviceBackend>> backends);
  ~ServiceCore();
  ServiceCore(const ServiceCore&) = delete;
  ServiceCore& operator=(const ServiceCore&) = delete;

  // Starts the backends (first discovery included) and the library thread.
  // A backend that cannot run is left out; false when none can.
  bool Start();
  // After Stop returns no callback runs any more, unless it was called from a
  // callback (the thread then finishes on its own once that returns) or
  // `waitLimit` ran out (the thread is left to finish on its own).
  void Stop(std::optional<std::chrono::milliseconds> waitLimit);

  int DeviceCount(const DeviceUnit& unit);
  // Sends length / reportSize reports to the unit's interface of the first
  // device the unit addresses; returns bytes sent. Runs on the caller's thread.
  std::size_t Write(const DeviceUnit& unit, const unsigned char* data, std::size_t length,
                    std::size_t reportSize);
  int GetFeature(const DeviceUnit& unit, unsigned char* buffer, std::size_t capacity);
  int SetFeature(const DeviceUnit& unit, const unsigned char* data, std::size_t length);

  // Returns the new request's id, or 0 once stopping.
  uint32_t AddStandingRead(const DeviceUnit& unit, DeviceCallback cb, uint32_t tag);
  // True when the request existed. Waits for a running callback of it to
  // return, unless called on the library thread.
  bool DeleteRequest(uint32_t id);

 private:
  struct StandingRead {
    DeviceUnit unit;
    DeviceCallback cb;
    uint32_t tag;
    uint32_t lastCount;  // the device count this request was last told
  };
  struct QueuedEvent;
  class EventQueue;
  // Where a call for a device goes: its backend, the backend's id for it, and
  // the unit's interface on it.
  struct Route {
    DeviceBackend* backend = nullptr;
    uint64_t deviceId = 0;
    std::size_t interfaceIndex = 0;
  };

  void Run();
  void Wake();
  void Dispatch(std::vector<QueuedEvent>& events);
  // Calls the request's callback with no lock held, if it still exists.
  void Invoke(uint32_t requestId, uint32_t kind, uint32_t value, const unsigned char* bytes,
              std::size_t length);
  uint32_t CountLocked(const DeviceUnit& unit) const;
  // The first device the unit addresses and the unit's interface on it.
  std::optional<Route> TargetLocked(const DeviceUnit& unit) const;
  std::optional<Route> Target(const DeviceUnit& unit);

  // Fixed once Start returns: only the backends that started.
  std::vector<std::unique_ptr<DeviceBackend>> backends_;
  // Library thread (and Start): each backend's last list, with core ids.
  std::vector<std::vector<DeviceInfo>> backendDevices_;
  int wakeFd_ = -1;
  std::thread thread_;

  std::mutex mutex_;
  std::condition_variable callbackDone_;
  std::condition_variable threadExited_;
  bool stopRequested_ = false;
  bool exited_ = false;
  std::thread::id loopThreadId_;
  uint32_t inCallback_ = 0;                 // id of the request whose callback is running
  std::vector<DeviceInfo> devices_;         // as of the last event dispatched
  std::map<uint32_t, StandingRead> reads_;  // by id: delivery in request order

  std::vector<unsigned char> scratch_;  // library thread only
};

}  // namespace corvial
